#pragma once
/// `normal_code`: a help text written as an indented block made flush left.
///
///     normal_code("\n    a\n        b\n")  // "a\n    b"

#include <string>
#include <string_view>

namespace Core::TextTools {

/// Rewrites each leading group of four spaces as one `indent` unit, removes
/// the indentation that all non-blank lines share, trailing white space of
/// every line and the line breaks at the start and end of the text.
std::string normal_code(std::string_view text, std::string_view indent = "    ");

}  // namespace Core::TextTools
