#pragma once
/// UTF-8 text, character by character: decoding with a defined answer for
/// bytes that start no valid sequence, encoding, character counts, prefixes
/// that end on a character boundary and terminal cell widths.
///
/// A byte that starts no valid sequence (a stray continuation byte, an
/// overlong form, an encoded surrogate, a code point beyond U+10FFFF, a
/// sequence cut short) counts as one character of its own everywhere here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Core::TextTools {

/// One decoded character: its code point (-1 for a byte that starts no
/// valid sequence) and its length in bytes (1 for such a byte).
struct Decoded {
    int32_t code_point;
    size_t length;
};

/// Decodes the character at `s[i]` (i < s.size()).
Decoded decode_utf8(std::string_view s, size_t i) noexcept;

/// Appends the UTF-8 form of `code_point`. U+DC80 to U+DCFF stand for the
/// bytes 0x80 to 0xFF that `decode_chars` could not decode and are appended
/// as those bytes; other lone surrogates and code points beyond U+10FFFF
/// become U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

/// The UTF-8 form of one code point, as `append_utf8` writes it.
std::string encode_utf8(char32_t code_point);

/// The characters of UTF-8 text as code points. A byte that starts no valid
/// sequence becomes U+DC80 to U+DCFF (lone surrogates, which valid UTF-8
/// never holds), so that `encode_chars` gives the text back byte for byte.
std::u32string decode_chars(std::string_view s);

/// UTF-8 text of the characters, each written as `append_utf8` does.
std::string encode_chars(std::u32string_view chars);

/// Whether `s` is well-formed UTF-8 (no overlong forms, no surrogates,
/// nothing beyond U+10FFFF, no cut-off sequence).
bool is_valid_utf8(std::string_view s) noexcept;

/// The number of characters of `s`.
size_t char_count(std::string_view s) noexcept;

/// The first `count` characters of `s` (all of `s` when it has fewer); never
/// ends inside a character.
std::string_view first_chars(std::string_view s, size_t count) noexcept;

/// The number of terminal cells that the code point takes: 0 for control
/// characters and combining marks, 2 for wide characters, 1 for a byte that
/// starts no valid sequence (-1), which is shown as one replacement cell.
int cell_width(int32_t code_point) noexcept;

/// The number of terminal cells that `s` takes (escape sequences are not
/// recognised: strip them first).
size_t text_width(std::string_view s) noexcept;

}  // namespace Core::TextTools
