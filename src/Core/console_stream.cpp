#include "Core/console_stream.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Core/Platform/terminal.hpp"
#include "Core/TextTools/strip_ansi.hpp"

namespace Core {

namespace {

bool env_non_empty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool env_true_word(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return false;
    std::string word(value);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word == "1" || word == "true" || word == "yes" || word == "on" || word == "y" ||
           word == "t";
}

Platform::StdStream platform_stream(ConsoleStream::Which which) {
    return which == ConsoleStream::Which::Out ? Platform::StdStream::Out
                                              : Platform::StdStream::Err;
}

}  // namespace

ConsoleStream::ConsoleStream(Which which) : which_(which) { refresh_policy(); }

void ConsoleStream::refresh_policy() {
    is_terminal_ = Platform::stream_is_terminal(platform_stream(which_)) ||
                   (which_ == Which::Out && env_true_word("VYR_STDOUT_IS_TERMINAL"));
    if (env_non_empty("FORCE_COLOR")) {
        keeps_escapes_ = true;
    } else if (env_non_empty("NO_COLOR")) {
        keeps_escapes_ = false;
    } else {
        keeps_escapes_ = is_terminal_;
    }
}

void ConsoleStream::write(std::string_view text) {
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
    std::lock_guard guard(mutex_);
    return is_terminal_;
}

bool ConsoleStream::keeps_escapes() const {
    std::lock_guard guard(mutex_);
    return keeps_escapes_;
}

void ConsoleStream::redirect(std::string* buffer, bool as_terminal) {
    std::lock_guard guard(mutex_);
    capture_ = buffer;
    if (buffer != nullptr) {
        is_terminal_ = as_terminal;
        keeps_escapes_ = as_terminal;
    } else {
        refresh_policy();
    }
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
