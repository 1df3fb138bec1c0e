/*
 * Implements text that keeps its spelling but compares, hashes and searches by its case-folded
 * form. An `IString` made from a text holds both forms, and `FoldedText` brings the other operand
 * into folded form. Queries such as `find`, `count` and `startswith` run on the folded characters,
 * and their positions count those. Operations that cut the text, such as `replace`, `split` and
 * `partition`, also match in folded form but go through `Folding` to get back to the original
 * characters, because one character can fold to several.
 */
#include "Core/IString.hpp"

#include <algorithm>

#include "Core/App/format_template.hpp"
#include "Core/TextTools/case_mapping.hpp"
#include "Core/TextTools/detail/unicode.hpp"
#include "Core/TextTools/join.hpp"
#include "Core/error.hpp"

namespace Core {

namespace {

using TextTools::detail::decode_chars;
using TextTools::detail::encode_chars;
using Index = IString::Index;

// The largest `size_t`, which cannot be an index into the text.
constexpr size_t NO_CHAR = static_cast<size_t>(-1);

/// A text's characters and their folded forms, with where each character's
/// folded form begins, to map a match in the folded form back to the text.
struct Folding {
    std::u32string chars;
    std::u32string folded;
    std::vector<size_t> starts;  ///< per character, and folded.size() at the end

    // For "Straße" the folded form is "strasse" and `starts` is 0, 1, 2, 3, 4, 6, 7: "ß" covers
    // positions 4 and 5, and the last entry marks the end.
    explicit Folding(std::string_view text) : chars(decode_chars(text)) {
        starts.reserve(chars.size() + 1);
        for (char32_t c : chars) {
            starts.push_back(folded.size());
            TextTools::detail::append_casefold(c, folded);
        }
        starts.push_back(folded.size());
    }

    /// The character whose folded form begins at `pos` (the number of
    /// characters for the end), or NO_CHAR when `pos` lies inside one.
    size_t char_at(size_t pos) const {
        // `starts` ascends, so a binary search works. In "Straße" position 6 is found as character
        // 5 ("e"), while 5 lies inside "ß": the search stops at 6, which differs, and gives
        // NO_CHAR.
        auto it = std::lower_bound(starts.begin(), starts.end(), pos);
        return it != starts.end() && *it == pos ? static_cast<size_t>(it - starts.begin())
                                                : NO_CHAR;
    }

    /// The characters [first, last) as text.
    std::string text(size_t first, size_t last) const {
        return encode_chars(std::u32string_view(chars).substr(first, last - first));
    }
};

/// A match of whole characters: the characters [first, last).
struct CharMatch {
    // Indexes into `Folding::chars`; `starts` turns them back into folded positions.
    size_t first;
    size_t last;
};

/// The first match of the non-empty `sub` in the folded form at `from` or
/// later that begins and ends between characters.
std::optional<CharMatch> find_chars(const Folding& f, std::u32string_view sub, size_t from) {
    // A hit that cuts a character is skipped and the search moves on by one. In "ß", folded "ss",
    // the needle "s" hits at 0 and 1, but each hit has one side inside the character, so there is
    // no match; "ss" matches it whole.
    for (size_t p = f.folded.find(sub, from); p != std::u32string::npos;
         p = f.folded.find(sub, p + 1)) {
        size_t first = f.char_at(p);
        size_t last = f.char_at(p + sub.size());
        if (first != NO_CHAR && last != NO_CHAR) return CharMatch{first, last};
    }
    return std::nullopt;
}

/// The last such match that ends at `end` or before.
std::optional<CharMatch> rfind_chars(const Folding& f, std::u32string_view sub, size_t end) {
    // Without this test the unsigned subtraction below would wrap around.
    if (end < sub.size()) return std::nullopt;
    // `rfind` limits where a hit begins, so subtracting the needle's length limits where it ends.
    // At p == 0 the search must stop, since p - 1 would wrap and start again from the end.
    for (size_t p = f.folded.rfind(sub, end - sub.size()); p != std::u32string::npos;
         p = p == 0 ? std::u32string::npos : f.folded.rfind(sub, p - 1)) {
        size_t first = f.char_at(p);
        size_t last = f.char_at(p + sub.size());
        if (first != NO_CHAR && last != NO_CHAR) return CharMatch{first, last};
    }
    return std::nullopt;
}

/// Start and end positions as a slice takes them: negative ones count from
/// the end, the end is cut to the length; the start may exceed the length.
std::pair<Index, Index> slice_bounds(std::optional<Index> start, std::optional<Index> end,
                                     Index length) {
    // With length 5, -2 becomes 3 and -9 becomes 0.
    auto from_end = [length](Index i) { return i < -length ? 0 : i + length; };
    Index s = start.value_or(0);
    Index e = end.value_or(length);
    if (e > length) {
        e = length;
    } else if (e < 0) {
        e = from_end(e);
    }
    // The start is not cut to the length on purpose of the callers' range tests: a start of 6 in 5
    // characters leaves a negative range, so even an empty needle is not found.
    if (s < 0) s = from_end(s);
    return {s, e};
}

std::vector<IString> to_istrings(const std::vector<std::string>& texts) {
    std::vector<IString> out;
    out.reserve(texts.size());
    for (const auto& t : texts) out.emplace_back(t);
    return out;
}

}  // namespace

// `folded_` is set from `owned_`, so `owned_` must be declared before it in the class.
FoldedText::FoldedText(std::string_view text)
    : owned_(TextTools::casefold(text)), folded_(owned_) {}

// Takes the form the `IString` already holds, so nothing is folded again.
FoldedText::FoldedText(const IString& text) noexcept : folded_(text.folded()) {}

FoldedText::FoldedText(const Value& value) {
    // Values that are not text are refused here, whereas the `IString` constructor from a `Value`
    // converts them.
    if (!value.is_text()) {
        throw TypeError("Comparison only allowed with str or IString, got " + type_name(value));
    }
    owned_ = TextTools::casefold(value.as_text());
    folded_ = owned_;
}

// Folds the member and not the parameter, which has been moved from by then; `text_` must
// therefore be declared before `folded_`.
IString::IString(std::string&& text)
    : text_(std::move(text)), folded_(TextTools::casefold(text_)) {}

IString::IString(const Value& value) : IString(to_string(value)) {}

// Must stay the same function of the folded form as `IStringHash`, or lookups with other text
// types would miss stored strings.
size_t IString::hash() const noexcept { return std::hash<std::string_view>{}(folded_); }

std::strong_ordering IString::compare(const FoldedText& other) const noexcept {
    // Compares bytes as unsigned values, which for UTF-8 gives the order of the code points.
    return std::string_view(folded_) <=> other.folded();
}

bool IString::contains(const FoldedText& sub) const {
    // Unlike `partition` or `replace`, this accepts a hit inside a character: "ß" contains "s",
    // because its folded form is "ss". An empty `sub` is contained in any text.
    return decode_chars(folded_).find(decode_chars(sub.folded())) != std::u32string::npos;
}

// The case conversions start from the original spelling, and the constructor folds the result
// anew.
IString IString::upper() const { return IString(TextTools::upper(text_)); }
IString IString::lower() const { return IString(TextTools::lower(text_)); }
IString IString::title() const { return IString(TextTools::title(text_)); }
IString IString::capitalize() const { return IString(TextTools::capitalize(text_)); }
IString IString::swapcase() const { return IString(TextTools::swapcase(text_)); }
// The folded form becomes the visible text here, so the original spelling is lost in the result.
IString IString::casefold() const { return IString(folded_); }

IString IString::format(const Sequence& args, const Mapping& kwargs) const {
    return IString(App::format_template(text_, args, kwargs));
}
IString IString::format_map(const Mapping& mapping) const {
    // No positional arguments are passed; the fields can draw on `mapping` alone.
    return IString(App::format_template(text_, {}, mapping));
}

IString IString::zfill(Index width) const { return IString(TextTools::zfill(text_, width)); }
IString IString::center(Index width, std::string_view fill) const {
    return IString(TextTools::center(text_, width, fill));
}
IString IString::ljust(Index width, std::string_view fill) const {
    return IString(TextTools::ljust(text_, width, fill));
}
IString IString::rjust(Index width, std::string_view fill) const {
    return IString(TextTools::rjust(text_, width, fill));
}
IString IString::expandtabs(Index tabsize) const {
    return IString(TextTools::expandtabs(text_, tabsize));
}
IString IString::translate(const TextTools::TranslationTable& table) const {
    return IString(TextTools::translate(text_, table));
}

// The views are copied into strings so that both ways of joining share `join_texts`, where this
// text is the separator.
IString IString::join(std::initializer_list<std::string_view> items) const {
    return join_texts(std::vector<std::string>(items.begin(), items.end()));
}
IString IString::join_texts(const std::vector<std::string>& texts) const {
    return IString(TextTools::join_texts(text_, texts));
}

std::vector<IString> IString::splitlines(bool keepends) const {
    return to_istrings(TextTools::splitlines(text_, keepends));
}
// `nullopt` selects the split without a separator, which compares no letters and so works on the
// original text directly.
std::vector<IString> IString::split(std::nullopt_t, Index maxsplit) const {
    return to_istrings(TextTools::split(text_, maxsplit));
}
std::vector<IString> IString::rsplit(std::nullopt_t, Index maxsplit) const {
    return to_istrings(TextTools::rsplit(text_, maxsplit));
}

bool IString::startswith(const FoldedText& prefix, std::optional<Index> start,
                         std::optional<Index> end) const {
    std::u32string text = decode_chars(folded_);
    std::u32string sub = decode_chars(prefix.folded());
    auto [s, e] = slice_bounds(start, end, static_cast<Index>(text.size()));
    auto n = static_cast<Index>(sub.size());
    // Covers a needle longer than the range as well as a start beyond the end. It also keeps `s`
    // within the text, since `compare` throws for a position past the end.
    if (e - n < s) return false;
    return text.compare(static_cast<size_t>(s), sub.size(), sub) == 0;
}

bool IString::endswith(const FoldedText& suffix, std::optional<Index> start,
                       std::optional<Index> end) const {
    std::u32string text = decode_chars(folded_);
    std::u32string sub = decode_chars(suffix.folded());
    auto [s, e] = slice_bounds(start, end, static_cast<Index>(text.size()));
    auto n = static_cast<Index>(sub.size());
    if (e - n < s) return false;
    // The suffix must end at `e`: for "Hello" with end 4 and suffix "LL", e - n is 2 and "ll" is
    // found there.
    return text.compare(static_cast<size_t>(e - n), sub.size(), sub) == 0;
}

bool IString::startswith(std::initializer_list<FoldedText> prefixes, std::optional<Index> start,
                         std::optional<Index> end) const {
    // True when one prefix fits; an empty list gives false.
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const FoldedText& p) { return startswith(p, start, end); });
}

bool IString::endswith(std::initializer_list<FoldedText> suffixes, std::optional<Index> start,
                       std::optional<Index> end) const {
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](const FoldedText& s) { return endswith(s, start, end); });
}

Index IString::find(const FoldedText& sub, std::optional<Index> start,
                    std::optional<Index> end) const {
    std::u32string text = decode_chars(folded_);
    std::u32string needle = decode_chars(sub.folded());
    auto [s, e] = slice_bounds(start, end, static_cast<Index>(text.size()));
    if (e - s < static_cast<Index>(needle.size())) return -1;
    // The text is cut at `e` but not at `s`, so the result counts from the start of the text: "BC"
    // in "abcabc" from 2 is found at 4.
    size_t p = std::u32string_view(text)
                   .substr(0, static_cast<size_t>(e))
                   .find(needle, static_cast<size_t>(s));
    return p == std::u32string::npos ? -1 : static_cast<Index>(p);
}

Index IString::rfind(const FoldedText& sub, std::optional<Index> start,
                     std::optional<Index> end) const {
    std::u32string text = decode_chars(folded_);
    std::u32string needle = decode_chars(sub.folded());
    auto [s, e] = slice_bounds(start, end, static_cast<Index>(text.size()));
    if (e - s < static_cast<Index>(needle.size())) return -1;
    size_t p = std::u32string_view(text).substr(0, static_cast<size_t>(e)).rfind(needle);
    // `rfind` gives the last hit before `e`; when that one begins before `s`, there is none inside
    // the range.
    return p == std::u32string::npos || static_cast<Index>(p) < s ? -1 : static_cast<Index>(p);
}

Index IString::index(const FoldedText& sub, std::optional<Index> start,
                     std::optional<Index> end) const {
    Index p = find(sub, start, end);
    // Positions are never negative, so -1 from `find` can only mean that there was no match.
    if (p < 0) throw ValueError("substring not found");
    return p;
}

Index IString::rindex(const FoldedText& sub, std::optional<Index> start,
                      std::optional<Index> end) const {
    Index p = rfind(sub, start, end);
    if (p < 0) throw ValueError("substring not found");
    return p;
}

Index IString::count(const FoldedText& sub, std::optional<Index> start,
                     std::optional<Index> end) const {
    std::u32string text = decode_chars(folded_);
    std::u32string needle = decode_chars(sub.folded());
    auto [s, e] = slice_bounds(start, end, static_cast<Index>(text.size()));
    if (e - s < static_cast<Index>(needle.size())) return 0;
    // An empty needle fits before each character and at the end, so a range of 3 gives 4. It must
    // return here, because the loop below would advance by 0 and not end.
    if (needle.empty()) return e - s + 1;
    std::u32string_view range = std::u32string_view(text).substr(0, static_cast<size_t>(e));
    Index n = 0;
    // Goes on after the whole hit, so hits do not overlap: "aa" counts 2 in "aaaa".
    for (size_t p = range.find(needle, static_cast<size_t>(s)); p != std::u32string::npos;
         p = range.find(needle, p + needle.size())) {
        ++n;
    }
    return n;
}

IString IString::strip(std::optional<std::string_view> chars) const {
    if (!chars) return IString(TextTools::strip(text_));
    // Adding the swapped letters makes the set of characters independent of case: "aB" is passed
    // on as "aBAb". `lstrip` and `rstrip` do the same.
    return IString(TextTools::strip(text_, std::string(*chars) + TextTools::swapcase(*chars)));
}
IString IString::lstrip(std::optional<std::string_view> chars) const {
    if (!chars) return IString(TextTools::lstrip(text_));
    return IString(TextTools::lstrip(text_, std::string(*chars) + TextTools::swapcase(*chars)));
}
IString IString::rstrip(std::optional<std::string_view> chars) const {
    if (!chars) return IString(TextTools::rstrip(text_));
    return IString(TextTools::rstrip(text_, std::string(*chars) + TextTools::swapcase(*chars)));
}

IString IString::removeprefix(const FoldedText& prefix) const {
    Folding f(text_);
    std::u32string sub = decode_chars(prefix.folded());
    // A prefix longer than the text compares unequal, so it needs no test of its own.
    if (f.folded.compare(0, sub.size(), sub) != 0) return *this;
    size_t first = f.char_at(sub.size());
    // The prefix ends inside a character: removing "s" from "ßa" would have to halve "ß", so the
    // text stays whole, while "SS" removes it.
    if (first == NO_CHAR) return *this;
    return IString(f.text(first, f.chars.size()));
}

IString IString::removesuffix(const FoldedText& suffix) const {
    Folding f(text_);
    std::u32string sub = decode_chars(suffix.folded());
    // Keeps the subtraction below from wrapping around.
    if (sub.size() > f.folded.size()) return *this;
    size_t pos = f.folded.size() - sub.size();
    if (f.folded.compare(pos, sub.size(), sub) != 0) return *this;
    // For "Straße" and suffix "SSE" the position is 7 - 3 = 4, where "ß" begins, so "Stra"
    // remains.
    size_t last = f.char_at(pos);
    if (last == NO_CHAR) return *this;
    return IString(f.text(0, last));
}

IString IString::replace(const FoldedText& old, std::string_view new_text, Index count) const {
    // -1 means no limit; 0 and other negative counts change nothing.
    if (count == 0 || count < -1) return *this;
    auto more = [&](Index done) { return count == -1 || done < count; };
    Folding f(text_);
    std::u32string sub = decode_chars(old.folded());
    std::string out;
    Index done = 0;
    if (sub.empty()) {
        // An empty `old` matches before each character and at the end, hence the bound includes
        // the size: "ab" with "-" gives "-a-b-", or "-a-b" when the count is 2.
        for (size_t k = 0; k <= f.chars.size(); ++k) {
            if (more(done)) {
                out += new_text;
                ++done;
            }
            if (k < f.chars.size()) out += f.text(k, k + 1);
        }
        return IString(std::move(out));
    }
    size_t kept = 0;  // characters up to here are in `out`
    // The next search starts at the folded position where the last match ended, so matches do not
    // overlap. For "aßb" and `old` "SS" the match is the characters [1, 2); with "-" as the new
    // text the result is "a-b".
    for (auto m = find_chars(f, sub, 0); m && more(done);
         m = find_chars(f, sub, f.starts[m->last])) {
        out += f.text(kept, m->first);
        out += new_text;
        kept = m->last;
        ++done;
    }
    // Copies what follows the last match, or the whole text when there was none.
    out += f.text(kept, f.chars.size());
    return IString(std::move(out));
}

std::array<IString, 3> IString::partition(const FoldedText& sep) const {
    Folding f(text_);
    std::u32string sub = decode_chars(sep.folded());
    // An empty separator matches at the very start, so the whole text lands in the third field
    // instead of causing an error as in `split`.
    std::optional<CharMatch> m = sub.empty() ? CharMatch{0, 0} : find_chars(f, sub, 0);
    if (!m) return {*this, IString(), IString()};
    // The middle field has the separator as the text spells it: "aXb" parted at "x" gives "a",
    // "X", "b".
    return {IString(f.text(0, m->first)), IString(f.text(m->first, m->last)),
            IString(f.text(m->last, f.chars.size()))};
}

std::array<IString, 3> IString::rpartition(const FoldedText& sep) const {
    Folding f(text_);
    std::u32string sub = decode_chars(sep.folded());
    size_t n = f.chars.size();
    // Mirrors `partition`: an empty separator matches at the very end, which puts the whole text
    // in the first field.
    std::optional<CharMatch> m =
        sub.empty() ? CharMatch{n, n} : rfind_chars(f, sub, f.folded.size());
    // Without a match the text goes last here, but first in `partition`.
    if (!m) return {IString(), IString(), *this};
    return {IString(f.text(0, m->first)), IString(f.text(m->first, m->last)),
            IString(f.text(m->last, n))};
}

std::vector<IString> IString::split(const FoldedText& sep, Index maxsplit) const {
    std::u32string sub = decode_chars(sep.folded());
    // Tested before `maxsplit`, so an empty separator fails even when no split is asked for.
    if (sub.empty()) throw ValueError("empty separator");
    if (maxsplit == 0 || maxsplit < -1) return {*this};
    Folding f(text_);
    std::vector<IString> parts;
    size_t start = 0;  // the first character of the next part
    // One part is stored per split, so the number of parts is the number of splits made: "a,b,c"
    // with a limit of 1 gives "a" and "b,c".
    for (auto m = find_chars(f, sub, 0);
         m && (maxsplit == -1 || static_cast<Index>(parts.size()) < maxsplit);
         m = find_chars(f, sub, f.starts[m->last])) {
        parts.emplace_back(f.text(start, m->first));
        start = m->last;
    }
    // The rest is added even when empty, so n splits give n + 1 parts.
    parts.emplace_back(f.text(start, f.chars.size()));
    return parts;
}

std::vector<IString> IString::rsplit(const FoldedText& sep, Index maxsplit) const {
    std::u32string sub = decode_chars(sep.folded());
    if (sub.empty()) throw ValueError("empty separator");
    if (maxsplit == 0 || maxsplit < -1) return {*this};
    Folding f(text_);
    std::vector<IString> parts;   // from the right
    size_t end = f.chars.size();  // the end of the next part
    // The next match must end where this one begins, so `starts[m->first]` is the new limit.
    // "a,b,c" with a limit of 1 gives "a,b" and "c".
    for (auto m = rfind_chars(f, sub, f.folded.size());
         m && (maxsplit == -1 || static_cast<Index>(parts.size()) < maxsplit);
         m = rfind_chars(f, sub, f.starts[m->first])) {
        parts.emplace_back(f.text(m->last, end));
        end = m->first;
    }
    parts.emplace_back(f.text(0, end));
    // The parts were gathered from right to left and are returned in text order.
    std::reverse(parts.begin(), parts.end());
    return parts;
}

std::string repr(const IString& s) { return "IString(" + repr(s.str()) + ")"; }

size_t IStringHash::operator()(const FoldedText& text) const noexcept {
    // Equal to `IString::hash` for the same folded text, so a plain text can be looked up among
    // `IString` keys without making an `IString`.
    return std::hash<std::string_view>{}(text.folded());
}

}  // namespace Core
