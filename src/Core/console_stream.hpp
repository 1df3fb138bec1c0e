#pragma once
/// The prepared standard streams. Every console write of the system goes
/// through `stdout_stream()` or `stderr_stream()`, which keep terminal escape
/// sequences when the stream counts as a terminal and remove them (SGR, other
/// CSI sequences, OSC 8 hyperlinks) when it does not.
///
/// Colour policy, per stream: `FORCE_COLOR` (non-empty) keeps escape
/// sequences; else `NO_COLOR` (non-empty) removes them (on a terminal only
/// the colour sequences, so lines are still redrawn in place); else they are kept
/// exactly when the stream is a terminal. Whether standard output counts as
/// a terminal is the value of the program's terminal option when that is set
/// (read through `Core/env_options`, as the echo layer reads it), else whether it
/// really is one. The policy is worked out on the stream's first use; a bad
/// value of the variable fails that one call with a `UserError`, and the
/// stream goes on with its own answer.
///
/// Live lines: a display redrawn in place (a progress display) shows its
/// lines at the bottom of standard output through `show_live`. While they
/// are shown, every other write first erases them and, once the output is
/// back at the start of a line, draws them again below it; so the output
/// scrolls up above the display instead of running into it.

#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace Core {

class ConsoleStream {
  public:
    enum class Which { Out, Err };

    /// Writes `text` (escape sequences removed unless they are kept).
    void write(std::string_view text);
    /// `write` followed by a line break.
    void write_line(std::string_view text);
    void flush();

    /// Whether the stream counts as a terminal (for drawing live displays).
    /// On first use this works out the policy, which may fail (above); a
    /// warning about the variables then names `where`.
    bool is_terminal(std::source_location where = std::source_location::current()) const;
    /// Whether escape sequences reach the stream.
    bool keeps_escapes(std::source_location where = std::source_location::current()) const;

    /// Shows `lines` as the live lines, in place of those shown before (no
    /// lines: erases them). While other output has left a line open, they
    /// wait and are drawn once that line ends. One display at a time.
    void show_live(const std::vector<std::string>& lines);
    /// Ends the live lines: they stay on screen followed by a line feed
    /// (`keep`), or are erased. Does nothing when none are live.
    void end_live(bool keep);

    /// Runs writes into `buffer` instead of the real stream, as a terminal or
    /// not; for tests. Pass null to restore the real stream.
    void redirect(std::string* buffer, bool as_terminal);

    /// Holds the stream's lock so that a sequence of writes stays together.
    std::unique_lock<std::recursive_mutex> lock() const;

    explicit ConsoleStream(Which which);

  private:
    void decide_policy(const std::source_location& where) const;
    void set_policy_locked(bool is_terminal) const;
    void write_raw_locked(std::string_view text);
    void draw_live_locked();

    Which which_;
    mutable bool policy_decided_ = false;
    mutable bool is_terminal_ = false;
    mutable bool keeps_escapes_ = false;
    mutable bool strips_colors_only_ = false;
    std::string* capture_ = nullptr;
    // The live lines: those to show, how many are on screen, and whether the
    // other output ended at the start of a line.
    bool live_ = false;
    std::vector<std::string> live_lines_;
    size_t live_shown_ = 0;
    bool cursor_hidden_ = false;
    bool at_line_start_ = true;
    mutable std::recursive_mutex mutex_;
};

namespace detail {
/// Text that draws `lines` over the `shown` lines drawn before, the cursor
/// being at the end of the last of them (or at the start of an empty line
/// when none are shown): back to the start of the first line, each line
/// over the old one, and what is left of the old drawing erased.
std::string redraw_in_place(size_t shown, const std::vector<std::string>& lines);
/// Text that erases the `shown` lines drawn, leaving the cursor at the
/// start of the first.
std::string erase_in_place(size_t shown);
/// `text` without its colour sequences (CSI ... "m"); other sequences stay.
std::string strip_sgr(std::string_view text);
}  // namespace detail

/// The process's standard output.
ConsoleStream& stdout_stream();
/// The process's standard error.
ConsoleStream& stderr_stream();

/// Redirects a stream into a buffer for the lifetime of the object (tests).
class CapturedStream {
  public:
    CapturedStream(ConsoleStream& stream, bool as_terminal);
    ~CapturedStream();
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    const std::string& text() const noexcept { return buffer_; }
    void clear() { buffer_.clear(); }

  private:
    ConsoleStream& stream_;
    std::string buffer_;
};

}  // namespace Core
