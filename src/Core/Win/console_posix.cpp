// POSIX terminals: the size of the terminal on standard output. There
// are no console modes; terminals take VT sequences as they are, so the mode
// operations do nothing.
#include <sys/ioctl.h>
#include <unistd.h>

#include "Core/Win/console_platform.hpp"

namespace Core::Win {

namespace detail {

std::optional<TerminalSize> stdout_terminal_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return std::nullopt;
    return TerminalSize{size.ws_col, size.ws_row};
}

void set_std_handle_mode(const StandardStream&, uint32_t) {}

}  // namespace detail

uint32_t get_console_mode(std::string_view stream_name) {
    standard_stream(stream_name);  // refuses unknown names as everywhere
    return 0;
}

void set_console_mode(std::string_view stream_name, uint32_t) { standard_stream(stream_name); }

void update_console_mode(std::string_view stream_name, uint32_t, uint32_t) {
    standard_stream(stream_name);
}

}  // namespace Core::Win
