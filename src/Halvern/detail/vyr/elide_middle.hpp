#pragma once
/// `elide_middle`: a long line shortened to a width by replacing its middle
/// with full stops.
///
///     elide_middle("abcdefghij", 7);  // "ab...ij"

#include <cstdint>
#include <string>
#include <string_view>

namespace Halvern::detail::vyr {

/// `line` without escape sequences, cut to `width` characters when longer:
/// the first (width - dots) / 2 characters, `dots` full stops and the rest
/// from the end. A width not above `dots` gives that many full stops (none
/// for 0 or less).
std::string elide_middle(std::string_view line, int64_t width, int64_t dots = 3);

}  // namespace Halvern::detail::vyr
