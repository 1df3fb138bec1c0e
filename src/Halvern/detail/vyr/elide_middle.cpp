/*
 * Shortens a line by counting characters on its text without escape sequences and cutting only at
 * character starts.
 */
#include "Halvern/detail/vyr/elide_middle.hpp"

#include <vector>

#include "Core/TextTools/detail/unicode.hpp"
#include "Core/TextTools/strip_ansi.hpp"

namespace Halvern::detail::vyr {

std::string elide_middle(std::string_view line, int64_t width, int64_t dots) {
    std::string plain = Core::TextTools::strip_ansi(line);
    // Comes before the length check, so even a short line turns into full stops here.
    if (width <= dots) return std::string(width > 0 ? static_cast<size_t>(width) : 0, '.');
    // Character boundaries, so that multi-byte characters count as one.
    std::vector<size_t> starts;
    for (size_t i = 0; i < plain.size();) {
        starts.push_back(i);
        i += Core::TextTools::decode_utf8(plain, i).length;
    }
    const auto length = static_cast<int64_t>(starts.size());
    if (length <= width) return plain;
    // An odd remainder favours the end: width 8 with 3 dots gives head 2 and tail 3, so
    // "abcdefghij" becomes "ab...hij".
    const int64_t head = (width - dots) / 2;
    const int64_t tail = width - head - dots;
    std::string out = plain.substr(0, starts[static_cast<size_t>(head)]);
    out.append(static_cast<size_t>(dots), '.');
    out += plain.substr(starts[static_cast<size_t>(length - tail)]);
    return out;
}

}  // namespace Halvern::detail::vyr
