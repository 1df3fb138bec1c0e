#pragma once
/// Questions to the user: a prompt echoed at the current indentation (even
/// in quiet mode), an answer read from standard input, and the next echo
/// indented on a new line, since the user's Enter key began one.
///
///     std::string name = user_input("Name");             // Name: _
///     std::string secret = user_input("Password", std::nullopt, true);
///     bool go_on = ask_user("Continue?", true);          // Continue? (Y/n): _
///
/// At the end of the input (Ctrl-D, or an exhausted standard input that is
/// not a terminal) the question fails with `Core::EOFError`; an interrupt
/// fails it with `Core::UserBreak`. Either way the prompt's line is ended.

#include <functional>
#include <optional>
#include <string>

#include "Halvern/detail/vyr/echo.hpp"

namespace Halvern::detail::vyr {

/// Reads one answer.
using InputFunction = std::function<std::string()>;

/// Echoes `msg` as a prompt in `style` (absent: no style) without a line
/// end, also in quiet mode, reads the answer with `input_func` (empty: one
/// line from standard input) and gives it. The next echo then begins a new,
/// indented line.
std::string _get_user_input(const std::string& msg, const std::optional<Style>& style,
                            const InputFunction& input_func = {});

/// Asks for a line of text with the prompt "{msg}: " in `style` (absent:
/// `dark_yellow`); with `password` the typed characters are not shown.
/// Gives the answer without its line end.
std::string user_input(const std::string& msg, const std::optional<Style>& style = std::nullopt,
                       bool password = false);

/// Asks a yes-or-no question "{msg} ({hint}): " with the hint "y/n", "Y/n"
/// (`default_` true) or "y/N" (`default_` false) in `dark_yellow`, the rest
/// in `default_style`. "y" and "n" in any case answer it, the empty answer
/// gives `default_` when there is one; any other answer asks again.
/// `input_func` reads the answers (empty: standard input).
bool ask_user(const std::string& msg, std::optional<bool> default_ = std::nullopt,
              const InputFunction& input_func = {});

}  // namespace Halvern::detail::vyr
