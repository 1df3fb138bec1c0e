/*
 * Walks UTF-8 text one character at a time on top of utf8proc. The loops over text advance by the
 * length decode_utf8 reports, which is at least 1, so they end on malformed input too.
 * decode_chars and append_utf8 agree on one range of lone surrogates that carries undecodable
 * bytes through code points and back, so the two must change together.
 */
#include "Core/TextTools/utf8.hpp"

#include <utf8proc.h>

namespace Core::TextTools {

namespace {

/// The first of the code points that stand for undecodable bytes.
constexpr char32_t ESCAPED_BYTE_BASE = 0xdc00;

}  // namespace

Decoded decode_utf8(std::string_view s, size_t i) noexcept {
    auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) return {byte, 1};
    utf8proc_int32_t cp = -1;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    // Consuming one byte lets decoding resume at the very next one: the cut-off pair E2 82 gives
    // two characters, not one.
    if (n <= 0) return {-1, 1};
    return {cp, static_cast<size_t>(n)};
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    // Must come before the surrogate test below, which would turn these into U+FFFD. U+DCE9 gives
    // back the byte 0xE9.
    if (c >= ESCAPED_BYTE_BASE + 0x80 && c <= ESCAPED_BYTE_BASE + 0xff) {
        out += static_cast<char>(c - ESCAPED_BYTE_BASE);
        return;
    }
    // After this the value encodes in at most four bytes, the size of buf.
    if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) c = 0xfffd;
    utf8proc_uint8_t buf[4];
    auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

std::string encode_utf8(char32_t code_point) {
    std::string out;
    append_utf8(out, code_point);
    return out;
}

std::u32string decode_chars(std::string_view s) {
    std::u32string chars;
    // Each character takes at least one byte, so this is an upper bound.
    chars.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        Decoded d = decode_utf8(s, i);
        if (d.code_point < 0) {
            // ASCII always decodes, so the byte here is 0x80 or more and the sum stays within
            // U+DC80 to U+DCFF.
            chars += ESCAPED_BYTE_BASE + static_cast<unsigned char>(s[i]);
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
    for (char32_t c : chars) append_utf8(s, c);
    return s;
}

bool is_valid_utf8(std::string_view s) noexcept {
    for (size_t i = 0; i < s.size();) {
        Decoded d = decode_utf8(s, i);
        if (d.code_point < 0) return false;
        i += d.length;
    }
    return true;
}

size_t char_count(std::string_view s) noexcept {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) i += decode_utf8(s, i).length;
    return n;
}

std::string_view first_chars(std::string_view s, size_t count) noexcept {
    size_t i = 0;
    for (; i < s.size() && count > 0; --count) i += decode_utf8(s, i).length;
    return s.substr(0, i);
}

int cell_width(int32_t cp) noexcept {
    // Tested first, since -1 would also pass the control character test below and give 0.
    if (cp < 0) return 1;
    if (cp < 0x20 || cp == 0x7f) return 0;
    if (cp < 0x7f) return 1;
    return utf8proc_charwidth(cp);
}

size_t text_width(std::string_view s) noexcept {
    size_t width = 0;
    for (size_t i = 0; i < s.size();) {
        Decoded d = decode_utf8(s, i);
        width += static_cast<size_t>(cell_width(d.code_point));
        i += d.length;
    }
    return width;
}

}  // namespace Core::TextTools
