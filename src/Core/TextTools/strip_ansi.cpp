/*
 * Removes escape sequences while copying the text once. Hyperlinks must go first: the general pass
 * would take only the ESC ] that opens them and leave their parameters and URI as text.
 */
#include "Core/TextTools/strip_ansi.hpp"

#include "Core/TextTools/strip_osc.hpp"

namespace Core::TextTools {

namespace {

bool in_range(char c, int low, int high) {
    // The cast makes bytes from 0x80 up compare as 128 to 255 even where char is signed.
    auto b = static_cast<unsigned char>(c);
    return b >= low && b <= high;
}

/// The length of the escape sequence at `s[i]` (an ESC), or 0 when none
/// starts there.
size_t sequence_length(std::string_view s, size_t i) {
    if (i + 1 >= s.size()) return 0;
    char next = s[i + 1];
    if (in_range(next, 0x40, 0x5a) || in_range(next, 0x5c, 0x5f)) return 2;
    if (next != '[') return 0;
    size_t j = i + 2;
    while (j < s.size() && in_range(s[j], 0x30, 0x3f)) ++j;
    while (j < s.size() && in_range(s[j], 0x20, 0x2f)) ++j;
    if (j < s.size() && in_range(s[j], 0x40, 0x7e)) return j + 1 - i;
    // An unfinished sequence counts as none, so its ESC is kept as text.
    return 0;
}

}  // namespace

std::string _strip_ansi(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = s[i] == '\x1b' ? sequence_length(s, i) : 0;
        if (n) {
            i += n;
        } else {
            out += s[i++];
        }
    }
    return out;
}

std::string strip_ansi(std::string_view s) { return _strip_ansi(strip_osc(s)); }

}  // namespace Core::TextTools
