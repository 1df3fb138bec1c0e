#pragma once
/// `IString`: text that compares, hashes and searches without regard to
/// letter case while keeping its letters as given, for names that are not
/// case-sensitive (such as the names of environment variables on Windows).
/// Everything goes by the folded form: the text after full Unicode case
/// folding, made once with the value.
///
///     IString name("Path");
///     name == "PATH";                     // true
///     name.str();                         // "Path"
///     repr(name);                         // "IString('Path')"
///     IString("Straße") == "STRASSE";     // true: "ß" folds to "ss"
///     name < Value(5);                    // TypeError: Comparison only allowed with str
///                                         //   or IString, got int
///     std::unordered_map<IString, std::string> env{{IString("Path"), "/bin"}};
///
/// Positions given to and returned by the searches (`find`, `count`,
/// `startswith`, ...) count characters (code points) of the folded form. The
/// operations that cut the text (`removeprefix`, `removesuffix`, `replace`,
/// `partition`, `split` with a separator, ...) match the folded forms and cut
/// the text between the characters whose folded forms make up the match:
/// "Straße" with "SS" replaced by "x" gives "Straxe". A match that takes only
/// part of a character's folded form ("s" in the "ss" of "ß", "i" in the
/// "i̇" of "İ") does not count for them.
///
/// Text that is not valid UTF-8 is accepted: each byte that starts no valid
/// sequence counts as one character that folds to itself, and is kept byte
/// for byte.

#include <array>
#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Core/TextTools/str_methods.hpp"
#include "Core/value.hpp"

namespace Core {

class IString;

/// The other operand of a case-insensitive operation, with its folded form:
/// plain text, an `IString` (its stored folded form serves), or a dynamic
/// value, which must hold text; another value fails with TypeError
/// "Comparison only allowed with str or IString, got {type}".
class FoldedText {
  public:
    FoldedText(std::string_view text);
    FoldedText(const char* text) : FoldedText(std::string_view(text)) {}
    FoldedText(const std::string& text) : FoldedText(std::string_view(text)) {}
    FoldedText(const IString& text) noexcept;
    FoldedText(const Value& value);
    FoldedText(const FoldedText&) = delete;
    FoldedText& operator=(const FoldedText&) = delete;

    std::string_view folded() const noexcept { return folded_; }

  private:
    std::string owned_;  // the folded form when it was made here
    std::string_view folded_;
};

namespace detail {

/// Plain text of any kind: what converts to a string view, except IString
/// itself and the null pointer.
template <class T>
concept PlainText = !std::same_as<T, IString> && !std::same_as<T, std::nullptr_t> &&
                    std::is_convertible_v<const T&, std::string_view>;

}  // namespace detail

/// A range of candidate texts for `startswith` and `endswith`.
template <class R>
concept FoldedTextRange =
    std::ranges::input_range<R> && !std::is_convertible_v<const R&, std::string_view> &&
    std::is_constructible_v<FoldedText, std::ranges::range_reference_t<R>>;

class IString {
  public:
    /// A character position; negative start and end positions count from the
    /// end, as in slices.
    using Index = std::ptrdiff_t;

    /// The empty text.
    IString() = default;
    explicit IString(std::string&& text);
    template <detail::PlainText T>
    explicit IString(const T& text) : IString(std::string(std::string_view(text))) {}
    /// A value that is not text is turned into its text form first:
    /// IString(Value(12)) is "12", IString(Value()) is "None".
    explicit IString(const Value& value);

    /// Text form: the text with its own letters.
    const std::string& str() const noexcept { return text_; }
    /// The folded form.
    const std::string& folded() const noexcept { return folded_; }
    bool empty() const noexcept { return text_.empty(); }
    /// An IString serves wherever plain text is accepted, as its text form.
    operator const std::string&() const noexcept { return text_; }
    operator std::string_view() const noexcept { return text_; }

    /// The hash of the folded form, equal to std::hash of the folded form as
    /// plain text.
    size_t hash() const noexcept;

    // Comparisons go by the folded forms. Against a dynamic value that is not
    // text, equality is false and ordering fails with TypeError.
    friend bool operator==(const IString& a, const IString& b) noexcept {
        return a.folded_ == b.folded_;
    }
    friend std::strong_ordering operator<=>(const IString& a, const IString& b) noexcept {
        return a.folded_ <=> b.folded_;
    }
    friend bool operator==(const IString& a, std::string_view b) {
        return a.compare(FoldedText(b)) == 0;
    }
    friend std::strong_ordering operator<=>(const IString& a, std::string_view b) {
        return a.compare(FoldedText(b));
    }
    template <std::same_as<Value> V>
    friend bool operator==(const IString& a, const V& b) {
        return b.is_text() && a.compare(FoldedText(b)) == 0;
    }
    template <std::same_as<Value> V>
    friend std::strong_ordering operator<=>(const IString& a, const V& b) {
        return a.compare(FoldedText(b));
    }
    /// The order of the folded forms against `other`.
    std::strong_ordering compare(const FoldedText& other) const noexcept;

    /// Whether the folded `sub` occurs in the folded form.
    bool contains(const FoldedText& sub) const;

    // New IStrings made from the same operation on the plain text.
    IString upper() const;
    IString lower() const;
    IString title() const;
    IString capitalize() const;
    IString swapcase() const;
    /// The IString of the folded form.
    IString casefold() const;
    /// The text as a brace template (see `Core::App::format_template`).
    IString format(const Sequence& args = {}, const Mapping& kwargs = {}) const;
    IString format_map(const Mapping& mapping) const;
    IString zfill(Index width) const;
    IString center(Index width, std::string_view fill = " ") const;
    IString ljust(Index width, std::string_view fill = " ") const;
    IString rjust(Index width, std::string_view fill = " ") const;
    IString expandtabs(Index tabsize = 8) const;
    IString translate(const TextTools::TranslationTable& table) const;
    /// The items joined with this text between them.
    template <std::ranges::input_range R>
    requires std::is_convertible_v<std::ranges::range_reference_t<R>, std::string_view> IString
    join(R&& items)
    const {
        std::vector<std::string> texts;
        for (auto&& item : items) texts.emplace_back(std::string_view(item));
        return join_texts(texts);
    }
    IString join(std::initializer_list<std::string_view> items) const;
    std::vector<IString> splitlines(bool keepends = false) const;
    /// The words between runs of white space (`split(std::nullopt, 1)` splits
    /// once); any negative `maxsplit` means no limit.
    std::vector<IString> split(std::nullopt_t = std::nullopt, Index maxsplit = -1) const;
    std::vector<IString> rsplit(std::nullopt_t = std::nullopt, Index maxsplit = -1) const;

    // Searches in the folded form, with positions of the folded form.
    bool startswith(const FoldedText& prefix, std::optional<Index> start = std::nullopt,
                    std::optional<Index> end = std::nullopt) const;
    bool endswith(const FoldedText& suffix, std::optional<Index> start = std::nullopt,
                  std::optional<Index> end = std::nullopt) const;
    /// True when any of the candidates matches.
    bool startswith(std::initializer_list<FoldedText> prefixes,
                    std::optional<Index> start = std::nullopt,
                    std::optional<Index> end = std::nullopt) const;
    bool endswith(std::initializer_list<FoldedText> suffixes,
                  std::optional<Index> start = std::nullopt,
                  std::optional<Index> end = std::nullopt) const;
    template <FoldedTextRange R>
    bool startswith(R&& prefixes, std::optional<Index> start = std::nullopt,
                    std::optional<Index> end = std::nullopt) const {
        for (auto&& p : prefixes) {
            if (startswith(FoldedText(p), start, end)) return true;
        }
        return false;
    }
    template <FoldedTextRange R>
    bool endswith(R&& suffixes, std::optional<Index> start = std::nullopt,
                  std::optional<Index> end = std::nullopt) const {
        for (auto&& s : suffixes) {
            if (endswith(FoldedText(s), start, end)) return true;
        }
        return false;
    }
    /// The first position of the folded `sub` in the folded form between
    /// `start` and `end`, or -1.
    Index find(const FoldedText& sub, std::optional<Index> start = std::nullopt,
               std::optional<Index> end = std::nullopt) const;
    /// The last such position, or -1.
    Index rfind(const FoldedText& sub, std::optional<Index> start = std::nullopt,
                std::optional<Index> end = std::nullopt) const;
    /// `find` that fails with ValueError "substring not found" instead of -1.
    Index index(const FoldedText& sub, std::optional<Index> start = std::nullopt,
                std::optional<Index> end = std::nullopt) const;
    Index rindex(const FoldedText& sub, std::optional<Index> start = std::nullopt,
                 std::optional<Index> end = std::nullopt) const;
    /// The number of non-overlapping occurrences; for an empty `sub` the
    /// number of positions between `start` and `end`.
    Index count(const FoldedText& sub, std::optional<Index> start = std::nullopt,
                std::optional<Index> end = std::nullopt) const;

    // Operations that cut the text where the folded forms match.
    /// Without the characters at both ends that are in `chars` or in `chars`
    /// with its letter case swapped (white space without `chars`); `lstrip`
    /// at the start only, `rstrip` at the end only.
    IString strip(std::optional<std::string_view> chars = std::nullopt) const;
    IString lstrip(std::optional<std::string_view> chars = std::nullopt) const;
    IString rstrip(std::optional<std::string_view> chars = std::nullopt) const;
    /// Without the leading characters that match `prefix`; unchanged when
    /// they do not match.
    IString removeprefix(const FoldedText& prefix) const;
    /// Without the trailing characters that match `suffix`; unchanged when
    /// they do not match or `suffix` is empty.
    IString removesuffix(const FoldedText& suffix) const;
    /// Every match of `old` (-1), none (0) or the first `count` ones from
    /// the left replaced by `new_text` as it is; other negative counts
    /// replace nothing. An empty `old` matches between every two characters
    /// and at both ends. The rest of the text keeps its letters.
    IString replace(const FoldedText& old, std::string_view new_text, Index count = -1) const;
    /// The text before the first match of `sep`, the match with the letters
    /// of the text, and the text after it; when `sep` does not match, the
    /// value and two empty IStrings.
    std::array<IString, 3> partition(const FoldedText& sep) const;
    /// The same at the last match; when `sep` does not match, two empty
    /// IStrings and the value.
    std::array<IString, 3> rpartition(const FoldedText& sep) const;
    /// The parts between the matches of `sep`, at most `maxsplit` splits from
    /// the left (-1: no limit; 0 and other negative numbers: no split).
    /// Empty parts are kept. An empty `sep` fails with ValueError "empty
    /// separator".
    std::vector<IString> split(const FoldedText& sep, Index maxsplit = -1) const;
    /// The same from the right; the parts stay in text order.
    std::vector<IString> rsplit(const FoldedText& sep, Index maxsplit = -1) const;

    // Other operations are those of plain text and give plain text.
    friend std::string operator+(const IString& a, const IString& b) { return a.text_ + b.text_; }
    friend std::string operator+(const IString& a, std::string_view b) {
        return a.text_ + std::string(b);
    }
    friend std::string operator+(std::string_view a, const IString& b) {
        return std::string(a) + b.text_;
    }
    friend std::ostream& operator<<(std::ostream& os, const IString& s) { return os << s.text_; }

  private:
    IString join_texts(const std::vector<std::string>& texts) const;

    std::string text_;
    std::string folded_;
};

/// Text form: the text with its own letters.
inline std::string to_string(const IString& s) { return s.str(); }
/// Representation: "IString(" + the text's representation + ")".
std::string repr(const IString& s);

/// Hash for unordered containers keyed by IString that also finds plain
/// text keys (folding them) without making an IString. Use with
/// `IStringEqual`.
struct IStringHash {
    using is_transparent = void;
    size_t operator()(const FoldedText& text) const noexcept;
};

/// Equality of folded forms, for IString and plain text alike.
struct IStringEqual {
    using is_transparent = void;
    bool operator()(const FoldedText& a, const FoldedText& b) const noexcept {
        return a.folded() == b.folded();
    }
};

}  // namespace Core

template <>
struct std::hash<Core::IString> {
    size_t operator()(const Core::IString& s) const noexcept { return s.hash(); }
};
