#include "Core/console_stream.hpp"

#include <cstdlib>
#include <optional>

#include "Core/Platform/terminal.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/env_options.hpp"

namespace Core {

namespace {

bool env_non_empty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

Platform::StdStream platform_stream(ConsoleStream::Which which) {
    return which == ConsoleStream::Which::Out ? Platform::StdStream::Out
                                              : Platform::StdStream::Err;
}

}  // namespace

ConsoleStream::ConsoleStream(Which which) : which_(which) {}

void ConsoleStream::set_policy_locked(bool is_terminal) const {
    is_terminal_ = is_terminal;
    if (env_non_empty("FORCE_COLOR")) {
        keeps_escapes_ = true;
    } else if (env_non_empty("NO_COLOR")) {
        keeps_escapes_ = false;
    } else {
        keeps_escapes_ = is_terminal_;
    }
}

void ConsoleStream::decide_policy() const {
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
    std::optional<bool> declared = env_is_stdout_terminal();
    std::lock_guard guard(mutex_);
    if (declared && capture_ == nullptr) set_policy_locked(*declared);
}

void ConsoleStream::write(std::string_view text) {
    decide_policy();
    std::lock_guard guard(mutex_);
    std::string stripped;
    if (!keeps_escapes_ && text.find('\x1b') != std::string_view::npos) {
        stripped = TextTools::strip_ansi(text);
        text = stripped;
    }
    if (capture_ != nullptr) {
        capture_->append(text);
        return;
    }
    // A console write that fails (a closed pipe) has nowhere to be reported.
    (void)Platform::write_std(platform_stream(which_), text.data(), text.size());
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

bool ConsoleStream::is_terminal() const {
    decide_policy();
    std::lock_guard guard(mutex_);
    return is_terminal_;
}

bool ConsoleStream::keeps_escapes() const {
    decide_policy();
    std::lock_guard guard(mutex_);
    return keeps_escapes_;
}

void ConsoleStream::redirect(std::string* buffer, bool as_terminal) {
    std::lock_guard guard(mutex_);
    capture_ = buffer;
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
