#pragma once
/// Styling of failure messages: bright red for plain failure types; a styled
/// type's own theme ("error", or "warning" for stops and user warnings).

#include <exception>
#include <string>
#include <string_view>

#include "Core/theme.hpp"

namespace Core::CmdLine {

/// The styled-type test: the theme of an ordinary failure whose type
/// declares one, else null.
const Theme* styled_error_theme(const std::exception_ptr& exc);

/// The text wrapped in bright red: ESC[31m ESC[1m text ESC[0m.
std::string _style_error(std::string_view text);

/// The failure's text styled: empty for an empty text; bright red for a
/// plain type; rendered as markup in the theme's "warning" style (stops and
/// user warnings) or "error" style for a styled type.
std::string _styled_message(const std::exception_ptr& exc);

}  // namespace Core::CmdLine
