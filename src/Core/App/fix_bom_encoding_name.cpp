/*
 * Rewrites encoding names that end in the separate word "bom" to end in "sig", and gives other
 * names back unchanged. fix looks at the end of the name only, and its results are remembered per
 * exact spelling.
 */
#include "Core/App/fix_bom_encoding_name.hpp"

#include <utf8proc.h>

#include "Core/App/detail/name_cache.hpp"
#include "Core/TextTools/detail/unicode.hpp"

namespace Core::App {

namespace {

bool is_word_character(int32_t code_point) {
    if (code_point == '_') return true;
    if (code_point < 0) return false;
    switch (utf8proc_category(code_point)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            return false;
    }
}

// The code point that ends `s` (-1 when `s` does not end in a valid one).
int32_t last_code_point(std::string_view s) {
    // `s` must not be empty, or the subtraction wraps around; fix checks this first. The loop then
    // steps back over at most three continuation bytes to the start of the last character.
    size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 &&
           (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
        --start;
    }
    TextTools::detail::Decoded decoded = TextTools::detail::decode_utf8(s, start);
    return start + decoded.length == s.size() ? decoded.code_point : -1;
}

std::string fix(std::string_view encoding) {
    std::string_view word = TextTools::detail::rstrip(encoding);
    if (word.size() < 3) return std::string(encoding);
    if (TextTools::detail::ascii_lower(word.substr(word.size() - 3)) != "bom") {
        return std::string(encoding);
    }
    std::string_view before = word.substr(0, word.size() - 3);
    // "utf-8-bom" passes because "-" is no word character. "utf_8_bom" stays as it is, since "_"
    // counts as one.
    if (!before.empty() && is_word_character(last_code_point(before))) {
        return std::string(encoding);
    }
    // White space at the end is kept, so "UTF-8 BOM " becomes "UTF-8 sig ".
    return std::string(before) + "sig" + std::string(encoding.substr(word.size()));
}

}  // namespace

std::string fixed_bom_encoding_name(std::string_view encoding) {
    static detail::NameCache<std::string> cache;
    return cache.get(encoding, [&] { return fix(encoding); });
}

}  // namespace Core::App
