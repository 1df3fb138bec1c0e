#pragma once
/// `detect_encoding_and_bom`: the UTF encoding that a byte-order mark, or
/// the pattern of zero bytes at the start, shows.
///
///     detect_encoding_and_bom("\xFF\xFEa\0");  // {"utf-16-le", "\xFF\xFE"}
///     detect_encoding_and_bom("a\0b\0");       // {"utf-16-le", ""}: from the zero bytes
///     detect_encoding_and_bom("ab");           // {absent, absent}

#include <optional>
#include <string_view>
#include <utility>

namespace Core::TextTools {

/// An encoding name and the byte-order mark found for it (empty when the
/// encoding was inferred from zero bytes), or both absent.
using EncodingAndBom = std::pair<std::optional<std::string_view>, std::optional<std::string_view>>;

/// Tries, in this order, at the start of `text_bytes` (a mark before the
/// pattern of the same encoding; x is any byte but LF):
/// "utf-32-be" 00 00 FE FF or 00 00 x x; "utf-32-le" FF FE 00 00 or x x 00 00;
/// "utf-16-be" FE FF or 00 x; "utf-16-le" FF FE or x 00; "utf-8" EF BB BF.
/// The first match decides. The texts given refer to static storage.
EncodingAndBom detect_encoding_and_bom(std::string_view text_bytes) noexcept;

}  // namespace Core::TextTools
