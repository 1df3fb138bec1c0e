#pragma once
/// Lines typed by the user on standard input: answers to prompts, shown as
/// typed or hidden (passwords). A line is bounded in length, the end of the
/// input is a failure of its own, and an interrupt while waiting ends the
/// wait as a `UserBreak`.
///
///     std::string name = read_input_line();
///     std::string secret = read_input_line({.hidden = true});

#include <cstddef>
#include <string>

#include "Core/UserError.hpp"

namespace Core {

/// The input ended (Ctrl-D, Ctrl-Z on Windows, or an exhausted standard
/// input that is not a terminal) before a line was read. Shown to the user
/// as a message, not as an internal failure.
class EOFError : public UserError {
  public:
    EOFError() : UserError("No answer: the input has ended") {}
    using UserError::UserError;
};

/// The longest line read, in bytes.
inline constexpr std::size_t MAX_INPUT_LINE_BYTES = 64 * 1024;

struct InputLineSettings {
    /// Do not show the typed characters on a terminal; the line end that the
    /// terminal then does not show is written to standard output.
    bool hidden = false;
};

/// One line from standard input without its line end. Fails with
/// `EOFError` at the end of the input, with `UserBreak` on an interrupt,
/// with UserValueError "The answer is longer than 65536 bytes" for a longer
/// line, and with OSError when the system refuses the read.
std::string read_input_line(const InputLineSettings& settings = {});

}  // namespace Core
