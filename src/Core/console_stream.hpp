#pragma once
/// The prepared standard streams. Every console write of the system goes
/// through `stdout_stream()` or `stderr_stream()`, which keep terminal escape
/// sequences when the stream counts as a terminal and remove them (SGR, other
/// CSI sequences, OSC 8 hyperlinks) when it does not.
///
/// Colour policy, per stream: `FORCE_COLOR` (non-empty) keeps escape
/// sequences; else `NO_COLOR` (non-empty) removes them; else they are kept
/// exactly when the stream is a terminal. Whether standard output counts as
/// a terminal is the value of `VYR_STDOUT_IS_TERMINAL` when that is set (read
/// through `Core/env_options`, as the echo layer reads it), else whether it
/// really is one. The policy is worked out on the stream's first use; a bad
/// value of the variable fails that one call with a `UserError`, and the
/// stream goes on with its own answer.

#include <mutex>
#include <string>
#include <string_view>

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
    /// On first use this works out the policy, which may fail (above).
    bool is_terminal() const;
    /// Whether escape sequences reach the stream.
    bool keeps_escapes() const;

    /// Runs writes into `buffer` instead of the real stream, as a terminal or
    /// not; for tests. Pass null to restore the real stream.
    void redirect(std::string* buffer, bool as_terminal);

    /// Holds the stream's lock so that a sequence of writes stays together.
    std::unique_lock<std::recursive_mutex> lock() const;

    explicit ConsoleStream(Which which);

private:
    void decide_policy() const;
    void set_policy_locked(bool is_terminal) const;

    Which which_;
    mutable bool policy_decided_ = false;
    mutable bool is_terminal_ = false;
    mutable bool keeps_escapes_ = false;
    std::string* capture_ = nullptr;
    mutable std::recursive_mutex mutex_;
};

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
