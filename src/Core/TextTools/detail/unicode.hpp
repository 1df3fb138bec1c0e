#pragma once
/// UTF-8 helpers shared by the text tools: decoding, white space as the
/// dynamic language defines it, line boundaries and terminal cell widths.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Core::TextTools::detail {

/// One decoded character: its code point (-1 for a byte that starts no
/// valid sequence) and its length in bytes.
struct Decoded {
    int32_t code_point;
    size_t length;
};

/// Decodes the character at `s[i]` (i < s.size()).
Decoded decode_utf8(std::string_view s, size_t i) noexcept;

/// The characters of UTF-8 text as code points. A byte that starts no valid
/// sequence becomes one character of its own, U+DC80 to U+DCFF (the lone
/// surrogates, which valid UTF-8 never holds), so that `encode_chars` gives
/// the text back byte for byte.
std::u32string decode_chars(std::string_view s);

/// UTF-8 text of the characters; U+DC80 to U+DCFF stand for the bytes 0x80 to
/// 0xFF that `decode_chars` could not decode, other lone surrogates and code
/// points out of range become U+FFFD.
std::string encode_chars(std::u32string_view chars);

/// Whether the code point is white space (space, tab, line ends, the
/// Unicode spaces).
bool is_space(int32_t code_point) noexcept;

/// The length of the line break at `s[i]` ("\r\n" counts 2), or 0 when no
/// line break starts there.
size_t line_break_length(std::string_view s, size_t i) noexcept;

/// The number of terminal cells that the code point takes (0 for
/// combining marks and control characters, 2 for wide characters).
int cell_width(int32_t code_point) noexcept;

/// `s` with the ASCII letters in lower case; other bytes stay.
std::string ascii_lower(std::string_view s);

/// `s` without leading and trailing white space.
std::string_view strip(std::string_view s) noexcept;
/// `s` without trailing white space.
std::string_view rstrip(std::string_view s) noexcept;

}  // namespace Core::TextTools::detail
