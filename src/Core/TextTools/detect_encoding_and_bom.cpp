/*
 * Goes through a table of encodings and returns the first whose mark, or else whose pattern of
 * zero bytes, fits the start of the data.
 */
#include "Core/TextTools/detect_encoding_and_bom.hpp"

namespace Core::TextTools {

namespace {

using namespace std::string_view_literals;

struct Alternative {
    std::string_view encoding;
    std::string_view mark;
    /// The pattern without mark: 'z' a zero byte, 'x' any byte but LF;
    /// empty when the encoding has none.
    std::string_view pattern;
};

// The order matters: FF FE 00 00 also begins with the UTF-16 mark FF FE, so the 32-bit forms come
// first. The `sv` suffix keeps zero bytes that would end a C string.
constexpr Alternative ALTERNATIVES[] = {
    {"utf-32-be", "\x00\x00\xFE\xFF"sv, "zzxx"},
    {"utf-32-le", "\xFF\xFE\x00\x00"sv, "xxzz"},
    {"utf-16-be", "\xFE\xFF"sv, "zx"},
    {"utf-16-le", "\xFF\xFE"sv, "xz"},
    {"utf-8", "\xEF\xBB\xBF"sv, ""},
};

bool matches(std::string_view data, std::string_view pattern) {
    if (pattern.empty() || data.size() < pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // 'x' accepts a zero byte too, so 00 00 61 62 would also fit "zx".
        if (pattern[i] == 'z' ? data[i] != '\0' : data[i] == '\n') return false;
    }
    return true;
}

}  // namespace

EncodingAndBom detect_encoding_and_bom(std::string_view text_bytes) noexcept {
    for (const Alternative& alternative : ALTERNATIVES) {
        if (text_bytes.starts_with(alternative.mark)) {
            return {alternative.encoding, alternative.mark};
        }
        if (matches(text_bytes, alternative.pattern)) return {alternative.encoding, ""sv};
    }
    return {std::nullopt, std::nullopt};
}

}  // namespace Core::TextTools
