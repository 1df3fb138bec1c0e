#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "Core/Platform/console_input.hpp"

namespace Core::Platform {

namespace {

volatile sig_atomic_t interrupted = 0;

extern "C" void on_interrupt_while_reading(int) { interrupted = 1; }

// While a line is read, an interrupt ends the read at once (no restart of
// the read), and is handed on to the handler that was there before once the
// terminal is back in its mode.
class InterruptWhileReading {
  public:
    InterruptWhileReading() noexcept {
        interrupted = 0;
        struct sigaction action {};
        action.sa_handler = &on_interrupt_while_reading;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        installed_ = sigaction(SIGINT, &action, &previous_) == 0;
        if (installed_ && previous_.sa_handler == SIG_IGN) {
            sigaction(SIGINT, &previous_, nullptr);
            installed_ = false;
        }
    }
    ~InterruptWhileReading() { restore(); }
    InterruptWhileReading(const InterruptWhileReading&) = delete;
    InterruptWhileReading& operator=(const InterruptWhileReading&) = delete;

    void restore() noexcept {
        if (!installed_) return;
        sigaction(SIGINT, &previous_, nullptr);
        installed_ = false;
    }

  private:
    struct sigaction previous_ {};
    bool installed_ = false;
};

// Echo off on the terminal for the lifetime of the object.
class HiddenEcho {
  public:
    explicit HiddenEcho(int fd) noexcept : fd_(fd) {
        if (tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~HiddenEcho() { restore(); }
    HiddenEcho(const HiddenEcho&) = delete;
    HiddenEcho& operator=(const HiddenEcho&) = delete;

    bool active() const noexcept { return active_; }
    void restore() noexcept {
        if (!active_) return;
        tcsetattr(fd_, TCSANOW, &saved_);
        active_ = false;
    }

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

}  // namespace

InputLine read_stdin_line(bool hide, std::size_t max_bytes) noexcept {
    InputLine result;
    const int fd = STDIN_FILENO;
    InterruptWhileReading interrupt_guard;
    HiddenEcho hidden(hide && isatty(fd) == 1 ? fd : -1);
    result.hidden_on_terminal = hidden.active();
    bool got_any = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0) {
            if (errno != EINTR) {
                result.status = LineStatus::Failed;
                result.error_number = errno;
                break;
            }
            if (interrupted == 0) continue;
            // Terminal and handler first back as they were, then the
            // interrupt goes to that handler (or ends the process).
            hidden.restore();
            interrupt_guard.restore();
            raise(SIGINT);
            result.status = LineStatus::Interrupted;
            break;
        }
        if (n == 0) {
            result.status = got_any ? LineStatus::Line : LineStatus::EndOfInput;
            break;
        }
        got_any = true;
        if (c == '\n') break;
        if (result.text.size() >= max_bytes) {
            result.status = LineStatus::TooLong;
            break;
        }
        result.text.push_back(c);
    }
    if (result.status == LineStatus::Line && !result.text.empty() && result.text.back() == '\r') {
        result.text.pop_back();
    }
    return result;
}

}  // namespace Core::Platform
