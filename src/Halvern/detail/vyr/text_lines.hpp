#pragma once
/// Cutting text into lines that keep their line ends.

#include <string_view>
#include <vector>

namespace Halvern::detail::vyr {

/// The lines of `text`, each with its line end: line feed, carriage return,
/// carriage return and line feed together, vertical tab, form feed, 0x1C,
/// 0x1D, 0x1E, next line (U+0085) and the Unicode line and paragraph
/// separators. A last piece without a line end is a line too; the empty
/// text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace Halvern::detail::vyr
