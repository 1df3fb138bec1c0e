#include "Core/console_stream.hpp"

#include <cstdlib>
#include <optional>

#include "Core/Platform/environment.hpp"
#include "Core/Platform/terminal.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/Win/console.hpp"
#include "Core/env_options.hpp"

namespace Core {

namespace {

bool env_non_empty(const char* name) {
    const std::optional<std::string> value = Platform::environment_variable(name);
    return value && !value->empty();
}

// Cursor up by `n` lines (n > 0).
std::string cursor_up(size_t n) { return "\x1b[" + std::to_string(n) + "A"; }

Platform::StdStream platform_stream(ConsoleStream::Which which) {
    return which == ConsoleStream::Which::Out ? Platform::StdStream::Out : Platform::StdStream::Err;
}

}  // namespace

namespace detail {

std::string redraw_in_place(size_t shown, const std::vector<std::string>& lines) {
    std::string text = "\r";
    if (shown > 1) text += cursor_up(shown - 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\n";
        text += lines[i];
        text += i + 1 < lines.size() ? Win::erase_in_line(true) : Win::erase_in_display(true);
    }
    if (lines.empty()) text += Win::erase_in_display(true);
    return text;
}

std::string strip_sgr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t esc = text.find("\x1b[", at);
        if (esc == std::string_view::npos) break;
        // Parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F), then
        // the final byte; only sequences ending in 'm' are colours.
        std::size_t end = esc + 2;
        while (end < text.size() && text[end] >= 0x30 && text[end] <= 0x3F) ++end;
        while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x2F) ++end;
        if (end < text.size() && text[end] == 'm') {
            out.append(text.substr(at, esc - at));
        } else {
            end = std::min(end, text.size() - 1);
            out.append(text.substr(at, end + 1 - at));
        }
        at = end + 1;
    }
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

std::string erase_in_place(size_t shown) {
    if (shown == 0) return "";
    std::string text = "\r";
    if (shown > 1) text += cursor_up(shown - 1);
    return text + Win::erase_in_display(true);
}

}  // namespace detail

ConsoleStream::ConsoleStream(Which which) : which_(which) {}

void ConsoleStream::set_policy_locked(bool is_terminal) const {
    is_terminal_ = is_terminal;
    strips_colors_only_ = false;
    if (env_non_empty("FORCE_COLOR")) {
        keeps_escapes_ = true;
    } else if (env_non_empty("NO_COLOR")) {
        // On a terminal only the colours go: cursor moves and erasing still
        // redraw progress lines in place.
        keeps_escapes_ = false;
        strips_colors_only_ = is_terminal_;
    } else {
        keeps_escapes_ = is_terminal_;
    }
}

void ConsoleStream::decide_policy(const std::source_location& where) const {
    {
        std::lock_guard guard(mutex_);
        if (policy_decided_) return;
        // The stream's own answer holds at once, so that whatever runs while
        // the variable is read (a log record, a warning) can already write.
        set_policy_locked(Platform::stream_is_terminal(platform_stream(which_)));
        policy_decided_ = true;
    }
    if (which_ != Which::Out) return;
    // A bad value fails this call alone; the stream keeps its own answer.
    std::optional<bool> declared = env_is_stdout_terminal(where);
    std::lock_guard guard(mutex_);
    if (declared && capture_ == nullptr) set_policy_locked(*declared);
}

void ConsoleStream::write(std::string_view text) {
    decide_policy(std::source_location::current());
    std::lock_guard guard(mutex_);
    if (text.empty()) return;
    if (live_shown_ > 0) {
        write_raw_locked(detail::erase_in_place(live_shown_));
        live_shown_ = 0;
    }
    write_raw_locked(text);
    at_line_start_ = text.back() == '\n';
    if (live_) draw_live_locked();
}

void ConsoleStream::write_raw_locked(std::string_view text) {
    std::string stripped;
    if (!keeps_escapes_ && text.find('\x1b') != std::string_view::npos) {
        stripped = strips_colors_only_ ? detail::strip_sgr(text) : TextTools::strip_ansi(text);
        text = stripped;
    }
    if (capture_ != nullptr) {
        capture_->append(text);
        return;
    }
    // A console write that fails (a closed pipe) has nowhere to be reported.
    (void)Platform::write_std(platform_stream(which_), text.data(), text.size());
}

void ConsoleStream::draw_live_locked() {
    // Over an open line of other output the lines wait for its end.
    if (!at_line_start_) return;
    if (live_lines_.empty() && live_shown_ == 0) return;
    std::string text;
    if (!cursor_hidden_) {
        text += Win::CURSOR_HIDE;
        cursor_hidden_ = true;
    }
    text += detail::redraw_in_place(live_shown_, live_lines_);
    write_raw_locked(text);
    live_shown_ = live_lines_.size();
}

void ConsoleStream::show_live(const std::vector<std::string>& lines) {
    decide_policy(std::source_location::current());
    std::lock_guard guard(mutex_);
    live_ = true;
    live_lines_ = lines;
    draw_live_locked();
}

void ConsoleStream::end_live(bool keep) {
    std::lock_guard guard(mutex_);
    if (!live_) return;
    std::string text;
    if (live_shown_ > 0) text += keep ? std::string("\n") : detail::erase_in_place(live_shown_);
    if (cursor_hidden_) text += Win::CURSOR_SHOW;
    write_raw_locked(text);
    if (live_shown_ > 0 && keep) at_line_start_ = true;
    live_ = false;
    live_lines_.clear();
    live_shown_ = 0;
    cursor_hidden_ = false;
}

void ConsoleStream::write_line(std::string_view text) {
    std::lock_guard guard(mutex_);
    write(text);
    write("\n");
}

void ConsoleStream::flush() {
    std::lock_guard guard(mutex_);
    if (capture_ == nullptr) Platform::flush_std(platform_stream(which_));
}

bool ConsoleStream::is_terminal(std::source_location where) const {
    decide_policy(where);
    std::lock_guard guard(mutex_);
    return is_terminal_;
}

bool ConsoleStream::keeps_escapes(std::source_location where) const {
    decide_policy(where);
    std::lock_guard guard(mutex_);
    return keeps_escapes_;
}

void ConsoleStream::redirect(std::string* buffer, bool as_terminal) {
    std::lock_guard guard(mutex_);
    capture_ = buffer;
    // Live lines and the line position belong to the output left behind.
    live_ = false;
    live_lines_.clear();
    live_shown_ = 0;
    cursor_hidden_ = false;
    at_line_start_ = true;
    if (buffer != nullptr) {
        is_terminal_ = as_terminal;
        keeps_escapes_ = as_terminal;
    }
    // Back on the real stream, the policy is worked out again on next use.
    policy_decided_ = buffer != nullptr;
}

std::unique_lock<std::recursive_mutex> ConsoleStream::lock() const {
    return std::unique_lock(mutex_);
}

ConsoleStream& stdout_stream() {
    static ConsoleStream stream(ConsoleStream::Which::Out);
    return stream;
}

ConsoleStream& stderr_stream() {
    static ConsoleStream stream(ConsoleStream::Which::Err);
    return stream;
}

CapturedStream::CapturedStream(ConsoleStream& stream, bool as_terminal) : stream_(stream) {
    stream_.redirect(&buffer_, as_terminal);
}

CapturedStream::~CapturedStream() { stream_.redirect(nullptr, false); }

}  // namespace Core
