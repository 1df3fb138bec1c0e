#pragma once
// The system-dependent half of the console module: console_posix.cpp and
// console_win32.cpp each define these.

#include <cstdint>
#include <optional>

#include "Core/Win/console.hpp"

namespace Core::Win::detail {

struct TerminalSize {
    int columns = 0;
    int lines = 0;
};

/// The size of the terminal on standard output; absent when it has none.
std::optional<TerminalSize> stdout_terminal_size();

/// Sets the mode of the stream's standard handle.
void set_std_handle_mode(const StandardStream& stream, uint32_t mode);

/// The mode with the bits of `mask` set to their values in `flags`; absent
/// when `current` already has them.
std::optional<uint32_t> updated_mode(uint32_t current, uint32_t flags, uint32_t mask);

}  // namespace Core::Win::detail
