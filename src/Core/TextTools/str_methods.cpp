/*
 * Does the text methods by decoding UTF-8 to code points where characters must be counted or
 * compared, and encoding the result again. Padding counts the missing characters, then copies the
 * text's own bytes between the fills. The strip functions share one helper and differ only in the
 * ends they let it cut. The line splitter works on byte offsets instead, as it only has to find
 * breaks and copy what lies between them.
 */
#include "Core/TextTools/str_methods.hpp"

#include <algorithm>

#include "Core/TextTools/detail/unicode.hpp"
#include "Core/error.hpp"

namespace Core::TextTools {

namespace {

bool is_space(char32_t c) { return detail::is_space(static_cast<int32_t>(c)); }

/// The one character of a fill text.
char32_t fill_char(std::string_view fill) {
    std::u32string chars = decode_chars(fill);
    if (chars.size() != 1) throw TypeError("The fill character must be exactly one character long");
    return chars[0];
}

/// `text` with `left` and `right` fill characters around it.
std::string pad(std::string_view text, size_t left, size_t right, char32_t fill) {
    std::string fill_text = encode_utf8(fill);
    std::string out;
    // One fill character may take several bytes, so the reserve multiplies by its encoded size.
    out.reserve(text.size() + (left + right) * fill_text.size());
    for (size_t i = 0; i < left; ++i) out += fill_text;
    out += text;
    for (size_t i = 0; i < right; ++i) out += fill_text;
    return out;
}

/// How many characters `text` is short of `width` (0 when none).
size_t margin(std::string_view text, std::ptrdiff_t width) {
    auto length = static_cast<std::ptrdiff_t>(decode_chars(text).size());
    // The comparison is signed, so a negative width gives 0 instead of wrapping to a huge margin.
    return width > length ? static_cast<size_t>(width - length) : 0;
}

/// `text` without the characters of `chars` (white space when absent) at
/// its start (`left`) and at its end (`right`).
std::string strip_chars(std::string_view text, std::optional<std::string_view> chars, bool left,
                        bool right) {
    std::u32string c = decode_chars(text);
    std::u32string set = chars ? decode_chars(*chars) : std::u32string();
    auto remove = [&](char32_t ch) {
        // An empty `chars` is not the same as an absent one: it matches nothing, so nothing is
        // stripped.
        return chars ? set.find(ch) != std::u32string::npos : is_space(ch);
    };
    size_t first = 0, last = c.size();
    if (left) {
        while (first < last && remove(c[first])) ++first;
    }
    // When the left pass has removed everything, `first` equals `last` and this pass stops at
    // once.
    if (right) {
        while (last > first && remove(c[last - 1])) --last;
    }
    return encode_chars(std::u32string_view(c).substr(first, last - first));
}

}  // namespace

std::string center(std::string_view text, std::ptrdiff_t width, std::string_view fill) {
    // Checked before the margin is known, so a bad fill throws even when no padding is needed.
    char32_t f = fill_char(fill);
    size_t marg = margin(text, width);
    // The added bit is 1 only when margin and width are both odd. Margin 3 in width 5 gives 1 + 1
    // = 2 on the left and 1 on the right; margin 3 in width 6 gives 1 and 2.
    size_t left = marg / 2 + (marg & static_cast<size_t>(width) & 1);
    return pad(text, left, marg - left, f);
}

std::string ljust(std::string_view text, std::ptrdiff_t width, std::string_view fill) {
    char32_t f = fill_char(fill);
    return pad(text, 0, margin(text, width), f);
}

std::string rjust(std::string_view text, std::ptrdiff_t width, std::string_view fill) {
    char32_t f = fill_char(fill);
    return pad(text, margin(text, width), 0, f);
}

std::string zfill(std::string_view text, std::ptrdiff_t width) {
    size_t marg = margin(text, width);
    if (marg == 0) return std::string(text);
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        // The margin was counted with the sign included, so it still fits the rest: "-42" in width
        // 5 has margin 2 and becomes "-" + "0042".
        return text[0] + pad(text.substr(1), marg, 0, U'0');
    }
    return pad(text, marg, 0, U'0');
}

std::string expandtabs(std::string_view text, std::ptrdiff_t tabsize) {
    std::u32string out;
    std::ptrdiff_t column = 0;
    for (char32_t c : decode_chars(text)) {
        if (c == U'\t') {
            if (tabsize > 0) {
                // At column 5 with tab size 4 this is 4 - 1 = 3 spaces, up to column 8; a tab
                // already on a stop advances a full 4.
                std::ptrdiff_t spaces = tabsize - column % tabsize;
                out.append(static_cast<size_t>(spaces), U' ');
                column += spaces;
            }
            continue;
        }
        out += c;
        column = c == U'\n' || c == U'\r' ? 0 : column + 1;
    }
    return encode_chars(out);
}

std::string strip(std::string_view text, std::optional<std::string_view> chars) {
    return strip_chars(text, chars, true, true);
}
std::string lstrip(std::string_view text, std::optional<std::string_view> chars) {
    return strip_chars(text, chars, true, false);
}
std::string rstrip(std::string_view text, std::optional<std::string_view> chars) {
    return strip_chars(text, chars, false, true);
}

std::vector<std::string> split(std::string_view text, std::ptrdiff_t maxsplit) {
    std::u32string c = decode_chars(text);
    std::u32string_view s(c);
    std::vector<std::string> parts;
    size_t i = 0;
    for (std::ptrdiff_t splits = 0; maxsplit < 0 || splits < maxsplit; ++splits) {
        while (i < s.size() && is_space(s[i])) ++i;
        // Trailing white space ends the loop here, so it yields no empty part.
        if (i == s.size()) break;
        size_t j = i;
        while (i < s.size() && !is_space(s[i])) ++i;
        parts.push_back(encode_chars(s.substr(j, i - j)));
    }
    while (i < s.size() && is_space(s[i])) ++i;
    // Reached with text left only when the limit ended the loop. The rest keeps its inner and
    // trailing white space; with `maxsplit` 0 it is the whole text from its first word on.
    if (i < s.size()) parts.push_back(encode_chars(s.substr(i)));
    return parts;
}

std::vector<std::string> rsplit(std::string_view text, std::ptrdiff_t maxsplit) {
    std::u32string c = decode_chars(text);
    std::u32string_view s(c);
    std::vector<std::string> parts;
    size_t i = s.size();  // the end of the part still to split
    for (std::ptrdiff_t splits = 0; maxsplit < 0 || splits < maxsplit; ++splits) {
        while (i > 0 && is_space(s[i - 1])) --i;
        if (i == 0) break;
        size_t j = i;
        while (i > 0 && !is_space(s[i - 1])) --i;
        parts.push_back(encode_chars(s.substr(i, j - i)));
    }
    while (i > 0 && is_space(s[i - 1])) --i;
    if (i > 0) parts.push_back(encode_chars(s.substr(0, i)));
    // The parts were collected from the right end, so they are put back in text order.
    std::reverse(parts.begin(), parts.end());
    return parts;
}

std::vector<std::string> splitlines(std::string_view text, bool keepends) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        size_t brk = 0;
        while (i < text.size() && (brk = detail::line_break_length(text, i)) == 0) ++i;
        size_t end = i;
        // Inside the text, `brk` holds the length of the break that stopped the scan; at the end
        // of the text there is none to skip.
        if (i < text.size()) {
            i += brk;
            if (keepends) end = i;
        }
        lines.emplace_back(text.substr(start, end - start));
    }
    return lines;
}

std::string translate(std::string_view text, const TranslationTable& table) {
    std::string out;
    for (char32_t c : decode_chars(text)) {
        auto it = table.find(c);
        if (it == table.end()) {
            out += encode_utf8(c);
        } else if (it->second) {
            // The replacement is appended as it is and not looked up in the table again.
            out += *it->second;
        }
    }
    return out;
}

}  // namespace Core::TextTools
