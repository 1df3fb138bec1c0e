/*
 * Decodes UTF-8 through utf8proc and builds the white space, line break and width helpers on it. A
 * byte that can't be decoded is reported as code point -1 with length 1, so scans go on at the
 * next byte instead of failing. The strip functions return views into their argument, which must
 * outlive them.
 */
#include "Core/TextTools/detail/unicode.hpp"

#include <utf8proc.h>

namespace Core::TextTools::detail {

// `i` must be below the size of `s`, since the first byte is read without a test.
Decoded decode_utf8(std::string_view s, size_t i) noexcept {
    auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) return {byte, 1};
    utf8proc_int32_t cp = -1;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    if (n <= 0) return {-1, 1};
    return {cp, static_cast<size_t>(n)};
}

std::u32string decode_chars(std::string_view s) {
    std::u32string chars;
    chars.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        Decoded d = decode_utf8(s, i);
        if (d.code_point < 0) {
            // An undecodable byte is kept as a lone low surrogate, which valid UTF-8 can't yield:
            // 0xff becomes U+DCFF, and `encode_chars` turns that back into the byte 0xff.
            chars += static_cast<char32_t>(0xdc00 + static_cast<unsigned char>(s[i]));
        } else {
            chars += static_cast<char32_t>(d.code_point);
        }
        i += d.length;
    }
    return chars;
}

std::string encode_chars(std::u32string_view chars) {
    std::string s;
    s.reserve(chars.size());
    for (char32_t c : chars) {
        if (c >= 0xdc80 && c <= 0xdcff) {
            s += static_cast<char>(c - 0xdc00);
            continue;
        }
        if (c < 0x80) {
            s += static_cast<char>(c);
            continue;
        }
        // Other surrogates and values past the Unicode range have no valid UTF-8 form, so they
        // become U+FFFD before encoding. Four bytes hold the longest result.
        if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) c = 0xfffd;
        utf8proc_uint8_t buf[4];
        auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
        s.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
    }
    return s;
}

bool is_space(int32_t cp) noexcept {
    if (cp == ' ' || (cp >= 0x09 && cp <= 0x0d) || (cp >= 0x1c && cp <= 0x1f)) return true;
    switch (cp) {
        case 0x85:
        case 0xa0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202f:
        case 0x205f:
        case 0x3000:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200a;
    }
}

size_t line_break_length(std::string_view s, size_t i) noexcept {
    switch (s[i]) {
        case '\r':
            // The pair counts as one break, so a caller that steps by this length doesn't see an
            // empty line between the two.
            return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
        case '\n':
        case '\v':
        case '\f':
        case '\x1c':
        case '\x1d':
        case '\x1e':
            return 1;
        default:
            break;
    }
    if (static_cast<unsigned char>(s[i]) < 0x80) return 0;
    Decoded d = decode_utf8(s, i);
    // The Unicode breaks give their encoded length: 2 for U+0085, 3 for U+2028 and U+2029.
    if (d.code_point == 0x85 || d.code_point == 0x2028 || d.code_point == 0x2029) {
        return d.length;
    }
    return 0;
}

int cell_width(int32_t cp) noexcept {
    if (cp < 0) return 1;  // an undecodable byte is shown as one replacement cell
    // Control characters take no cells, tabs and line feeds included.
    if (cp < 0x20 || cp == 0x7f) return 0;
    if (cp < 0x7f) return 1;
    // utf8proc gives 0 for combining marks and 2 for wide characters.
    return utf8proc_charwidth(cp);
}

namespace {

/// Where the trailing white space of `s` begins.
size_t trailing_space_start(std::string_view s) noexcept {
    // The scan runs forward because characters are decoded from their first byte. `end` moves past
    // each character that isn't white space: "a b  " gives 3, and text of white space alone gives
    // 0.
    size_t end = 0;
    for (size_t i = 0; i < s.size();) {
        Decoded d = decode_utf8(s, i);
        i += d.length;
        if (!is_space(d.code_point)) end = i;
    }
    return end;
}

}  // namespace

std::string_view rstrip(std::string_view s) noexcept {
    return s.substr(0, trailing_space_start(s));
}

std::string_view strip(std::string_view s) noexcept {
    size_t i = 0;
    while (i < s.size()) {
        Decoded d = decode_utf8(s, i);
        if (!is_space(d.code_point)) break;
        i += d.length;
    }
    // For white space alone `i` equals the size, where `substr` still gives an empty view.
    return rstrip(s.substr(i));
}

std::string ascii_lower(std::string_view s) {
    std::string lowered(s);
    for (char& c : lowered) {
        // The plain range test doesn't depend on the locale and leaves the bytes of multi-byte
        // characters alone.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

}  // namespace Core::TextTools::detail
