/*
 * Reads one line from standard input a character at a time, so that input after the line end stays
 * there for the next reader. `read_stdin_line` asks for the console mode of the handle: where that
 * succeeds, the line is read as wide characters with the echo optionally off, and otherwise as
 * plain bytes from a file or pipe. Exceptions end up as a `Failed` result.
 */
#include <windows.h>

#include <cerrno>
#include <string>

#include "Core/Platform/console_input.hpp"
#include "Core/Platform/wide_text.hpp"

namespace Core::Platform {

namespace {

// The console's echo is off for the lifetime of the object.
class HiddenEcho {
  public:
    // Stays inactive when the console refuses the new mode, so `active()` tells whether typing is
    // really hidden and the destructor touches the mode only after a change.
    HiddenEcho(HANDLE input, DWORD mode, bool hide) : input_(input), mode_(mode) {
        if (hide)
            active_ = SetConsoleMode(input_, mode_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
    }
    ~HiddenEcho() {
        if (active_) SetConsoleMode(input_, mode_);
    }
    HiddenEcho(const HiddenEcho&) = delete;
    HiddenEcho& operator=(const HiddenEcho&) = delete;
    bool active() const { return active_; }

  private:
    HANDLE input_;
    DWORD mode_;
    bool active_ = false;
};

InputLine read_console_line(HANDLE input, DWORD mode, bool hide, std::size_t max_bytes) {
    InputLine result;
    HiddenEcho hidden(input, mode, hide);
    result.hidden_on_terminal = hidden.active();
    std::wstring line;
    for (;;) {
        wchar_t c = 0;
        DWORD read = 0;
        // An empty read is explained by the last error below; a value left by an earlier call
        // could pass for Ctrl-C.
        SetLastError(0);
        if (!ReadConsoleW(input, &c, 1, &read, nullptr)) {
            result.status = LineStatus::Failed;
            result.error_number = EIO;
            return result;
        }
        if (read == 0) {
            // Ctrl-C ends the read with nothing read; the console's handler
            // has the interrupt.
            result.status = GetLastError() == ERROR_OPERATION_ABORTED ? LineStatus::Interrupted
                                                                      : LineStatus::EndOfInput;
            return result;
        }
        if (c == L'\n') break;
        // Enter arrives as "\r\n" in line mode: the "\r" is dropped and the "\n" ends the line.
        if (c == L'\r') continue;
        // Ctrl-Z at the start of a line is the console's end of input.
        if (c == 0x1a && line.empty()) {
            result.status = LineStatus::EndOfInput;
            return result;
        }
        if (line.size() * 3 >= max_bytes) {
            result.status = LineStatus::TooLong;
            return result;
        }
        line.push_back(c);
    }
    result.text = to_utf8(line);
    return result;
}

InputLine read_file_line(HANDLE input, std::size_t max_bytes) {
    InputLine result;
    bool got_any = false;
    for (;;) {
        char c = 0;
        DWORD read = 0;
        if (!ReadFile(input, &c, 1, &read, nullptr)) {
            // A pipe whose writer has closed reports an error rather than an empty read; it counts
            // as the end, and text read so far still makes a line.
            if (GetLastError() == ERROR_BROKEN_PIPE) break;
            result.status = LineStatus::Failed;
            result.error_number = EIO;
            return result;
        }
        if (read == 0) break;
        got_any = true;
        if (c == '\n') break;
        if (result.text.size() >= max_bytes) {
            result.status = LineStatus::TooLong;
            return result;
        }
        result.text.push_back(c);
    }
    // The line end sets `got_any` too, so a lone "\n" gives an empty `Line`, and only input
    // without a single byte gives `EndOfInput`.
    if (!got_any) result.status = LineStatus::EndOfInput;
    if (!result.text.empty() && result.text.back() == '\r') result.text.pop_back();
    return result;
}

}  // namespace

InputLine read_stdin_line(bool hide, std::size_t max_bytes) noexcept {
    try {
        HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        if (input == INVALID_HANDLE_VALUE || input == nullptr) {
            InputLine result;
            result.status = LineStatus::EndOfInput;
            return result;
        }
        DWORD mode = 0;
        if (GetConsoleMode(input, &mode)) return read_console_line(input, mode, hide, max_bytes);
        return read_file_line(input, max_bytes);
    } catch (...) {
        // The function is `noexcept`, so an exception from a growing string would otherwise end
        // the process.
        InputLine result;
        result.status = LineStatus::Failed;
        result.error_number = ENOMEM;
        return result;
    }
}

}  // namespace Core::Platform
