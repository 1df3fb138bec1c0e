#pragma once
/// Text methods of the dynamic language's `str` over UTF-8 text: padding,
/// tab expansion, stripping, splitting and translation, with widths and
/// positions counted in characters (code points), not bytes. Bytes that are
/// not valid UTF-8 count as one character each and are kept as they are.
///
///     center("ab", 6, "*");            // "**ab**"
///     zfill("-42", 5);                 // "-0042"
///     split("  a b  c ", 1);           // {"a", "b  c "}
///     splitlines("a\r\nb\n", true);    // {"a\r\n", "b\n"}

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Core::TextTools {

/// `text` centred in `width` characters, padded with `fill` (exactly one
/// character, else TypeError). When both the margin and `width` are odd, the
/// extra fill character goes on the left.
std::string center(std::string_view text, std::ptrdiff_t width, std::string_view fill = " ");
/// `text` padded on the right to `width` characters.
std::string ljust(std::string_view text, std::ptrdiff_t width, std::string_view fill = " ");
/// `text` padded on the left to `width` characters.
std::string rjust(std::string_view text, std::ptrdiff_t width, std::string_view fill = " ");
/// `text` padded on the left with "0" to `width` characters, after a leading
/// sign "+" or "-".
std::string zfill(std::string_view text, std::ptrdiff_t width);
/// Tabs replaced by spaces up to the next multiple of `tabsize` columns; the
/// column starts again after a line feed or carriage return. A tab size of
/// zero or below removes the tabs.
std::string expandtabs(std::string_view text, std::ptrdiff_t tabsize = 8);

/// `text` without leading and trailing characters of `chars`, or without
/// white space when `chars` is absent.
std::string strip(std::string_view text, std::optional<std::string_view> chars = std::nullopt);
std::string lstrip(std::string_view text, std::optional<std::string_view> chars = std::nullopt);
std::string rstrip(std::string_view text, std::optional<std::string_view> chars = std::nullopt);

/// The words of `text` between runs of white space, at most `maxsplit`
/// splits from the left (any negative number: no limit); the last part keeps
/// the text after the last split, without its leading white space.
std::vector<std::string> split(std::string_view text, std::ptrdiff_t maxsplit = -1);
/// The same from the right.
std::vector<std::string> rsplit(std::string_view text, std::ptrdiff_t maxsplit = -1);
/// The lines of `text`, split at "\n", "\r", "\r\n", "\v", "\f", "\x1c" to
/// "\x1e", U+0085, U+2028 and U+2029; with `keepends` each line keeps its
/// line break. A final line break starts no empty line.
std::vector<std::string> splitlines(std::string_view text, bool keepends = false);

/// How `translate` changes characters: a character that is a key is replaced
/// by its value, or removed when the value is absent; other characters stay.
using TranslationTable = std::map<char32_t, std::optional<std::string>>;
/// `text` with its characters changed by `table`.
std::string translate(std::string_view text, const TranslationTable& table);

}  // namespace Core::TextTools
