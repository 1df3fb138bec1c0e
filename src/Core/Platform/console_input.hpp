#pragma once
/// Reading one line from standard input, optionally without showing what is
/// typed (passwords). On a terminal the line is read in the terminal's own
/// line mode; its settings are put back on every way out, an interrupt
/// (Ctrl-C) included.

#include <cstddef>
#include <string>

namespace Core::Platform {

/// How a line read ended.
enum class LineStatus {
    Line,         ///< a line (its line end removed), or the last text before the end
    EndOfInput,   ///< the input ended before any character of the line
    Interrupted,  ///< an interrupt came while waiting; it was passed on to its handler
    TooLong,      ///< the line is longer than the bound; the rest is left unread
    Failed,       ///< the system refused the read (`error_number`)
};

struct InputLine {
    LineStatus status = LineStatus::Line;
    std::string text;
    /// Whether the typed characters were hidden on a terminal (so its
    /// Enter key was not shown either).
    bool hidden_on_terminal = false;
    int error_number = 0;
};

/// Reads one line of at most `max_bytes` bytes from standard input. With
/// `hide`, a terminal does not show the typed characters; input that is not
/// a terminal is read as it is.
InputLine read_stdin_line(bool hide, std::size_t max_bytes) noexcept;

}  // namespace Core::Platform
