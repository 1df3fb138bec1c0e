/*
 * Changes the case of UTF-8 text character by character. Each public function hands map_chars a
 * small function; map_chars decodes the whole text, calls that function for each index in order
 * and encodes the collected output. Upper, lower and title mappings come from SPECIAL_CASES if the
 * character is listed there and otherwise from utf8proc's one-to-one mappings, while folding goes
 * to utf8proc directly. Lower case also looks at the neighbours of a capital sigma, which is why
 * the functions receive the whole text and an index.
 */
#include "Core/TextTools/case_mapping.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "Core/TextTools/detail/unicode.hpp"

namespace Core::TextTools {

namespace {

/// A character whose full case mappings are not its simple ones: the
/// unconditional, language-independent entries of the Unicode special casing
/// data. Each mapping has up to three characters, ended early by 0.
struct SpecialCase {
    // The search key: special_case does a binary search, so the table must stay in ascending order
    // of this field.
    char32_t code;
    // A mapping that holds `code` alone means no change in that case, as U+00DF has here.
    // has_lower_mapping and has_upper_mapping rely on this form.
    char32_t lower[3];
    char32_t title[3];
    char32_t upper[3];
};

// clang-format off
constexpr SpecialCase SPECIAL_CASES[] = {
    {0x00DF, {0x00DF}, {0x0053, 0x0073}, {0x0053, 0x0053}},
    {0x0130, {0x0069, 0x0307}, {0x0130}, {0x0130}},
    {0x0149, {0x0149}, {0x02BC, 0x004E}, {0x02BC, 0x004E}},
    {0x01F0, {0x01F0}, {0x004A, 0x030C}, {0x004A, 0x030C}},
    {0x0390, {0x0390}, {0x0399, 0x0308, 0x0301}, {0x0399, 0x0308, 0x0301}},
    {0x03B0, {0x03B0}, {0x03A5, 0x0308, 0x0301}, {0x03A5, 0x0308, 0x0301}},
    {0x0587, {0x0587}, {0x0535, 0x0582}, {0x0535, 0x0552}},
    {0x1E96, {0x1E96}, {0x0048, 0x0331}, {0x0048, 0x0331}},
    {0x1E97, {0x1E97}, {0x0054, 0x0308}, {0x0054, 0x0308}},
    {0x1E98, {0x1E98}, {0x0057, 0x030A}, {0x0057, 0x030A}},
    {0x1E99, {0x1E99}, {0x0059, 0x030A}, {0x0059, 0x030A}},
    {0x1E9A, {0x1E9A}, {0x0041, 0x02BE}, {0x0041, 0x02BE}},
    {0x1F50, {0x1F50}, {0x03A5, 0x0313}, {0x03A5, 0x0313}},
    {0x1F52, {0x1F52}, {0x03A5, 0x0313, 0x0300}, {0x03A5, 0x0313, 0x0300}},
    {0x1F54, {0x1F54}, {0x03A5, 0x0313, 0x0301}, {0x03A5, 0x0313, 0x0301}},
    {0x1F56, {0x1F56}, {0x03A5, 0x0313, 0x0342}, {0x03A5, 0x0313, 0x0342}},
    {0x1F80, {0x1F80}, {0x1F88}, {0x1F08, 0x0399}},
    {0x1F81, {0x1F81}, {0x1F89}, {0x1F09, 0x0399}},
    {0x1F82, {0x1F82}, {0x1F8A}, {0x1F0A, 0x0399}},
    {0x1F83, {0x1F83}, {0x1F8B}, {0x1F0B, 0x0399}},
    {0x1F84, {0x1F84}, {0x1F8C}, {0x1F0C, 0x0399}},
    {0x1F85, {0x1F85}, {0x1F8D}, {0x1F0D, 0x0399}},
    {0x1F86, {0x1F86}, {0x1F8E}, {0x1F0E, 0x0399}},
    {0x1F87, {0x1F87}, {0x1F8F}, {0x1F0F, 0x0399}},
    {0x1F88, {0x1F80}, {0x1F88}, {0x1F08, 0x0399}},
    {0x1F89, {0x1F81}, {0x1F89}, {0x1F09, 0x0399}},
    {0x1F8A, {0x1F82}, {0x1F8A}, {0x1F0A, 0x0399}},
    {0x1F8B, {0x1F83}, {0x1F8B}, {0x1F0B, 0x0399}},
    {0x1F8C, {0x1F84}, {0x1F8C}, {0x1F0C, 0x0399}},
    {0x1F8D, {0x1F85}, {0x1F8D}, {0x1F0D, 0x0399}},
    {0x1F8E, {0x1F86}, {0x1F8E}, {0x1F0E, 0x0399}},
    {0x1F8F, {0x1F87}, {0x1F8F}, {0x1F0F, 0x0399}},
    {0x1F90, {0x1F90}, {0x1F98}, {0x1F28, 0x0399}},
    {0x1F91, {0x1F91}, {0x1F99}, {0x1F29, 0x0399}},
    {0x1F92, {0x1F92}, {0x1F9A}, {0x1F2A, 0x0399}},
    {0x1F93, {0x1F93}, {0x1F9B}, {0x1F2B, 0x0399}},
    {0x1F94, {0x1F94}, {0x1F9C}, {0x1F2C, 0x0399}},
    {0x1F95, {0x1F95}, {0x1F9D}, {0x1F2D, 0x0399}},
    {0x1F96, {0x1F96}, {0x1F9E}, {0x1F2E, 0x0399}},
    {0x1F97, {0x1F97}, {0x1F9F}, {0x1F2F, 0x0399}},
    {0x1F98, {0x1F90}, {0x1F98}, {0x1F28, 0x0399}},
    {0x1F99, {0x1F91}, {0x1F99}, {0x1F29, 0x0399}},
    {0x1F9A, {0x1F92}, {0x1F9A}, {0x1F2A, 0x0399}},
    {0x1F9B, {0x1F93}, {0x1F9B}, {0x1F2B, 0x0399}},
    {0x1F9C, {0x1F94}, {0x1F9C}, {0x1F2C, 0x0399}},
    {0x1F9D, {0x1F95}, {0x1F9D}, {0x1F2D, 0x0399}},
    {0x1F9E, {0x1F96}, {0x1F9E}, {0x1F2E, 0x0399}},
    {0x1F9F, {0x1F97}, {0x1F9F}, {0x1F2F, 0x0399}},
    {0x1FA0, {0x1FA0}, {0x1FA8}, {0x1F68, 0x0399}},
    {0x1FA1, {0x1FA1}, {0x1FA9}, {0x1F69, 0x0399}},
    {0x1FA2, {0x1FA2}, {0x1FAA}, {0x1F6A, 0x0399}},
    {0x1FA3, {0x1FA3}, {0x1FAB}, {0x1F6B, 0x0399}},
    {0x1FA4, {0x1FA4}, {0x1FAC}, {0x1F6C, 0x0399}},
    {0x1FA5, {0x1FA5}, {0x1FAD}, {0x1F6D, 0x0399}},
    {0x1FA6, {0x1FA6}, {0x1FAE}, {0x1F6E, 0x0399}},
    {0x1FA7, {0x1FA7}, {0x1FAF}, {0x1F6F, 0x0399}},
    {0x1FA8, {0x1FA0}, {0x1FA8}, {0x1F68, 0x0399}},
    {0x1FA9, {0x1FA1}, {0x1FA9}, {0x1F69, 0x0399}},
    {0x1FAA, {0x1FA2}, {0x1FAA}, {0x1F6A, 0x0399}},
    {0x1FAB, {0x1FA3}, {0x1FAB}, {0x1F6B, 0x0399}},
    {0x1FAC, {0x1FA4}, {0x1FAC}, {0x1F6C, 0x0399}},
    {0x1FAD, {0x1FA5}, {0x1FAD}, {0x1F6D, 0x0399}},
    {0x1FAE, {0x1FA6}, {0x1FAE}, {0x1F6E, 0x0399}},
    {0x1FAF, {0x1FA7}, {0x1FAF}, {0x1F6F, 0x0399}},
    {0x1FB2, {0x1FB2}, {0x1FBA, 0x0345}, {0x1FBA, 0x0399}},
    {0x1FB3, {0x1FB3}, {0x1FBC}, {0x0391, 0x0399}},
    {0x1FB4, {0x1FB4}, {0x0386, 0x0345}, {0x0386, 0x0399}},
    {0x1FB6, {0x1FB6}, {0x0391, 0x0342}, {0x0391, 0x0342}},
    {0x1FB7, {0x1FB7}, {0x0391, 0x0342, 0x0345}, {0x0391, 0x0342, 0x0399}},
    {0x1FBC, {0x1FB3}, {0x1FBC}, {0x0391, 0x0399}},
    {0x1FC2, {0x1FC2}, {0x1FCA, 0x0345}, {0x1FCA, 0x0399}},
    {0x1FC3, {0x1FC3}, {0x1FCC}, {0x0397, 0x0399}},
    {0x1FC4, {0x1FC4}, {0x0389, 0x0345}, {0x0389, 0x0399}},
    {0x1FC6, {0x1FC6}, {0x0397, 0x0342}, {0x0397, 0x0342}},
    {0x1FC7, {0x1FC7}, {0x0397, 0x0342, 0x0345}, {0x0397, 0x0342, 0x0399}},
    {0x1FCC, {0x1FC3}, {0x1FCC}, {0x0397, 0x0399}},
    {0x1FD2, {0x1FD2}, {0x0399, 0x0308, 0x0300}, {0x0399, 0x0308, 0x0300}},
    {0x1FD3, {0x1FD3}, {0x0399, 0x0308, 0x0301}, {0x0399, 0x0308, 0x0301}},
    {0x1FD6, {0x1FD6}, {0x0399, 0x0342}, {0x0399, 0x0342}},
    {0x1FD7, {0x1FD7}, {0x0399, 0x0308, 0x0342}, {0x0399, 0x0308, 0x0342}},
    {0x1FE2, {0x1FE2}, {0x03A5, 0x0308, 0x0300}, {0x03A5, 0x0308, 0x0300}},
    {0x1FE3, {0x1FE3}, {0x03A5, 0x0308, 0x0301}, {0x03A5, 0x0308, 0x0301}},
    {0x1FE4, {0x1FE4}, {0x03A1, 0x0313}, {0x03A1, 0x0313}},
    {0x1FE6, {0x1FE6}, {0x03A5, 0x0342}, {0x03A5, 0x0342}},
    {0x1FE7, {0x1FE7}, {0x03A5, 0x0308, 0x0342}, {0x03A5, 0x0308, 0x0342}},
    {0x1FF2, {0x1FF2}, {0x1FFA, 0x0345}, {0x1FFA, 0x0399}},
    {0x1FF3, {0x1FF3}, {0x1FFC}, {0x03A9, 0x0399}},
    {0x1FF4, {0x1FF4}, {0x038F, 0x0345}, {0x038F, 0x0399}},
    {0x1FF6, {0x1FF6}, {0x03A9, 0x0342}, {0x03A9, 0x0342}},
    {0x1FF7, {0x1FF7}, {0x03A9, 0x0342, 0x0345}, {0x03A9, 0x0342, 0x0399}},
    {0x1FFC, {0x1FF3}, {0x1FFC}, {0x03A9, 0x0399}},
    {0xFB00, {0xFB00}, {0x0046, 0x0066}, {0x0046, 0x0046}},
    {0xFB01, {0xFB01}, {0x0046, 0x0069}, {0x0046, 0x0049}},
    {0xFB02, {0xFB02}, {0x0046, 0x006C}, {0x0046, 0x004C}},
    {0xFB03, {0xFB03}, {0x0046, 0x0066, 0x0069}, {0x0046, 0x0046, 0x0049}},
    {0xFB04, {0xFB04}, {0x0046, 0x0066, 0x006C}, {0x0046, 0x0046, 0x004C}},
    {0xFB05, {0xFB05}, {0x0053, 0x0074}, {0x0053, 0x0054}},
    {0xFB06, {0xFB06}, {0x0053, 0x0074}, {0x0053, 0x0054}},
    {0xFB13, {0xFB13}, {0x0544, 0x0576}, {0x0544, 0x0546}},
    {0xFB14, {0xFB14}, {0x0544, 0x0565}, {0x0544, 0x0535}},
    {0xFB15, {0xFB15}, {0x0544, 0x056B}, {0x0544, 0x053B}},
    {0xFB16, {0xFB16}, {0x054E, 0x0576}, {0x054E, 0x0546}},
    {0xFB17, {0xFB17}, {0x0544, 0x056D}, {0x0544, 0x053D}},
};
// clang-format on

const SpecialCase* special_case(char32_t c) {
    // Finds the first entry whose code is not below `c`, which may belong to another character:
    // for U+00E0 the search stops at U+0130, so equality must be tested too. Above U+FB17 it gives
    // the end of the table, which must not be read.
    auto it = std::lower_bound(std::begin(SPECIAL_CASES), std::end(SPECIAL_CASES), c,
                               [](const SpecialCase& s, char32_t code) { return s.code < code; });
    return it != std::end(SPECIAL_CASES) && it->code == c ? it : nullptr;
}

void append_mapping(const char32_t (&mapping)[3], std::u32string& out) {
    // A mapping of three characters has no closing 0, so the array bound ends the loop: the upper
    // case of U+0390 appends U+0399, U+0308 and U+0301.
    for (char32_t m : mapping) {
        if (m == 0) break;
        out += m;
    }
}

/// Whether utf8proc knows the code point (lone surrogates stand for
/// undecodable bytes and keep their case).
bool is_character(char32_t c) { return c < 0xd800 || (c > 0xdfff && c <= 0x10ffff); }

// Gives exactly one character, so it cannot express a full mapping. The callers of the three
// simple functions ask special_case first and come here only for characters without an entry.
char32_t simple_upper(char32_t c) {
    return is_character(c) ? static_cast<char32_t>(utf8proc_toupper(static_cast<int32_t>(c))) : c;
}
char32_t simple_lower(char32_t c) {
    return is_character(c) ? static_cast<char32_t>(utf8proc_tolower(static_cast<int32_t>(c))) : c;
}
// Title case is not the same as upper case for digraphs: U+01C6 gives U+01C5 here but U+01C4 from
// simple_upper.
char32_t simple_title(char32_t c) {
    return is_character(c) ? static_cast<char32_t>(utf8proc_totitle(static_cast<int32_t>(c))) : c;
}

// Lone surrogates get the surrogate category, so they are neither cased nor case-ignorable and
// stop the searches in is_final_sigma.
utf8proc_propval_t category(char32_t c) {
    return is_character(c) ? utf8proc_category(static_cast<int32_t>(c)) : UTF8PROC_CATEGORY_CS;
}

// Whether lower-casing would change `c`. A listed mapping leaves it unchanged only if it is `c`
// and nothing more, so the second element is tested as well: U+0130 gives U+0069 U+0307 and counts
// as changed, while U+00DF maps to itself and does not.
bool has_lower_mapping(char32_t c) {
    const SpecialCase* s = special_case(c);
    return s ? s->lower[0] != c || s->lower[1] != 0 : simple_lower(c) != c;
}
// The same test for upper case: U+00DF gives two letters and counts as changed, while U+0130 is
// its own upper case and does not.
bool has_upper_mapping(char32_t c) {
    const SpecialCase* s = special_case(c);
    return s ? s->upper[0] != c || s->upper[1] != 0 : simple_upper(c) != c;
}

/// Characters that count as lower or upper case without being letters of
/// those categories (modifier letters, Roman numerals, circled letters, ...).
constexpr std::pair<char32_t, char32_t> OTHER_CASED[] = {
    {0x00AA, 0x00AA},   {0x00BA, 0x00BA},   {0x02B0, 0x02B8},   {0x02C0, 0x02C1},
    {0x02E0, 0x02E4},   {0x0345, 0x0345},   {0x037A, 0x037A},   {0x1D2C, 0x1D6A},
    {0x1D78, 0x1D78},   {0x1D9B, 0x1DBF},   {0x2071, 0x2071},   {0x207F, 0x207F},
    {0x2090, 0x209C},   {0x2160, 0x217F},   {0x24B6, 0x24E9},   {0x2C7C, 0x2C7D},
    {0xA69C, 0xA69D},   {0xA770, 0xA770},   {0xA7F8, 0xA7F9},   {0xAB5C, 0xAB5F},
    {0x10780, 0x10780}, {0x10783, 0x10785}, {0x10787, 0x107B0}, {0x107B2, 0x107BA},
    {0x1E030, 0x1E06D}, {0x1F130, 0x1F149}, {0x1F150, 0x1F169}, {0x1F170, 0x1F189},
};

/// Cased: a letter of upper, lower or title case, or another character that
/// counts as upper or lower case.
bool is_cased(char32_t c) {
    // The ranges are searched only for characters outside the three letter categories. Both bounds
    // belong to a range, so U+2160, the Roman numeral one, is found as the first value of its
    // range.
    switch (category(c)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
            return true;
        default:
            return std::any_of(std::begin(OTHER_CASED), std::end(OTHER_CASED),
                               [c](const auto& r) { return c >= r.first && c <= r.second; });
    }
}

/// Case-ignorable: marks, format characters, modifiers and the characters
/// that may stand inside a word (apostrophes, full stops, colons).
bool is_case_ignorable(char32_t c) {
    // These punctuation marks are listed one by one because their categories also hold characters
    // that do break a word: the apostrophe shares its category with the exclamation mark.
    switch (c) {
        case 0x27:
        case 0x2e:
        case 0x3a:
        case 0xb7:
        case 0x387:
        case 0x55f:
        case 0x5f4:
        case 0x2018:
        case 0x2019:
        case 0x2024:
        case 0x2027:
        case 0xfe13:
        case 0xfe52:
        case 0xfe55:
        case 0xff07:
        case 0xff0e:
        case 0xff1a:
            return true;
        default:
            break;
    }
    // A character can be both cased and case-ignorable, as the modifier letter U+02B0 is.
    // is_final_sigma skips such a character before it would ask is_cased.
    switch (category(c)) {
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_ME:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_SK:
            return true;
        default:
            return false;
    }
}

/// Whether the capital sigma at `i` ends a word: a cased character stands
/// before it and none after it (case-ignorable characters between do not
/// count).
bool is_final_sigma(std::u32string_view chars, size_t i) {
    // Steps back until `j` is just after the nearest character that is not ignorable. In "ΟΔΟΣ"
    // the sigma is at 3 and `j` stays 3, with a cased letter before it; for a sigma standing alone
    // `j` is 0 and the answer is no.
    size_t j = i;
    while (j > 0 && is_case_ignorable(chars[j - 1])) --j;
    if (j == 0 || !is_cased(chars[j - 1])) return false;
    // The same search forwards. In "ΟΣ." the sigma is at 1, the full stop is skipped and `k`
    // reaches the size 3, so the sigma is final; in "ΟΣ.Α" `k` stops at the cased letter at 3, so
    // it is not.
    size_t k = i + 1;
    while (k < chars.size() && is_case_ignorable(chars[k])) ++k;
    return k == chars.size() || !is_cased(chars[k]);
}

void append_upper(char32_t c, std::u32string& out) {
    if (const SpecialCase* s = special_case(c)) return append_mapping(s->upper, out);
    out += simple_upper(c);
}

void append_title(char32_t c, std::u32string& out) {
    if (const SpecialCase* s = special_case(c)) return append_mapping(s->title, out);
    out += simple_title(c);
}

/// The lower case of `chars[i]`, which for a capital sigma depends on the
/// characters around it.
void append_lower(std::u32string_view chars, size_t i, std::u32string& out) {
    char32_t c = chars[i];
    // Sigma comes before both lookups because they see a single character and cannot tell where a
    // word ends.
    if (c == 0x3a3) {
        out += is_final_sigma(chars, i) ? U'\u03c2' : U'\u03c3';
        return;
    }
    if (const SpecialCase* s = special_case(c)) return append_mapping(s->lower, out);
    out += simple_lower(c);
}

/// Applies `fn(chars, i, out)` to every character of the text.
template <class Fn>
std::string map_chars(std::string_view text, Fn&& fn) {
    // The whole text is decoded first because is_final_sigma reads characters on both sides of
    // `i`.
    std::u32string chars = decode_chars(text);
    std::u32string out;
    // Only a first estimate: one character may append several, so the output can grow past it.
    out.reserve(chars.size());
    // The indexes must go upwards one at a time, because title carries a flag from each character
    // to the next.
    for (size_t i = 0; i < chars.size(); ++i) fn(std::u32string_view(chars), i, out);
    return encode_chars(out);
}

}  // namespace

namespace detail {

void append_casefold(char32_t c, std::u32string& out) {
    if (!is_character(c)) {
        out += c;
        return;
    }
    // No other option than folding: the text is not normalised.
    utf8proc_int32_t buf[8];
    // utf8proc uses this only to mark grapheme boundaries, an option that is not set here.
    int boundclass = 0;
    auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), buf, 8, UTF8PROC_CASEFOLD,
                                     &boundclass);
    // A negative count is an error, and one above 8 means that the result did not fit in `buf`. In
    // these cases, and for an empty result, the character is kept unfolded so that no text is
    // lost.
    if (n <= 0 || n > 8) {
        out += c;
        return;
    }
    for (utf8proc_ssize_t k = 0; k < n; ++k) out += static_cast<char32_t>(buf[k]);
}

}  // namespace detail

std::string upper(std::string_view text) {
    // Upper case does not depend on the neighbours, so only the single character is passed on.
    return map_chars(text, [](std::u32string_view chars, size_t i, std::u32string& out) {
        append_upper(chars[i], out);
    });
}

// append_lower has the parameters that map_chars calls with, so it needs no wrapper.
std::string lower(std::string_view text) { return map_chars(text, append_lower); }

std::string title(std::string_view text) {
    // Starts as false so that the first character gets title case, and is captured by reference so
    // that it lasts between calls.
    bool previous_is_cased = false;
    return map_chars(text, [&](std::u32string_view chars, size_t i, std::u32string& out) {
        if (previous_is_cased) {
            append_lower(chars, i, out);
        } else {
            append_title(chars[i], out);
        }
        // Taken from the source character, not from what was written. A character that is not
        // cased clears the flag: in "a1b" the 1 does so and the result is "A1B".
        previous_is_cased = is_cased(chars[i]);
    });
}

std::string capitalize(std::string_view text) {
    return map_chars(text, [](std::u32string_view chars, size_t i, std::u32string& out) {
        // Position alone decides, even if the first character has no case: "1AB" gives "1ab", not
        // "1Ab".
        if (i == 0) {
            append_title(chars[i], out);
        } else {
            append_lower(chars, i, out);
        }
    });
}

std::string swapcase(std::string_view text) {
    return map_chars(text, [](std::u32string_view chars, size_t i, std::u32string& out) {
        char32_t c = chars[i];
        // Title-case letters are neither upper nor lower case.
        if (category(c) == UTF8PROC_CATEGORY_LT) {
            out += c;
        } else if (has_lower_mapping(c)) {
            // This test comes first, so a character that lower-casing would change is treated as
            // upper case without asking for its upper mapping.
            append_lower(chars, i, out);
        } else if (has_upper_mapping(c)) {
            // "ß" has no lower mapping but a full upper one, so it becomes "SS". Swapping that
            // again gives "ss", so two calls need not restore the text.
            append_upper(c, out);
        } else {
            out += c;
        }
    });
}

std::string casefold(std::string_view text) {
    return map_chars(text, [](std::u32string_view chars, size_t i, std::u32string& out) {
        detail::append_casefold(chars[i], out);
    });
}

}  // namespace Core::TextTools
