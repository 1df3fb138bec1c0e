#pragma once
/// `indent`: a prefix before every line that holds anything besides white
/// space.
///
///     indent("a\n\n  \nb", "> ");  // "> a\n\n  \n> b"

#include <string>
#include <string_view>

namespace Core::TextTools {

/// The text with `prefix` before each non-blank line; blank lines and line
/// ends are kept as they are.
std::string indent(std::string_view text, std::string_view prefix);

}  // namespace Core::TextTools
