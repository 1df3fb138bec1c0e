#pragma once
/// Unicode letter case of text, as the dynamic language's text methods give
/// it: full mappings (one character may become several), the final form of
/// Greek sigma in lower case, and full case folding for comparisons without
/// regard to case. No normalisation is applied. Bytes that are not valid UTF-8
/// are kept as they are.
///
///     upper("Straße");        // "STRASSE"
///     lower("ΟΔΟΣ");          // "οδος"
///     title("hello wORLD");   // "Hello World"
///     casefold("Straße");     // "strasse"

#include <string>
#include <string_view>

namespace Core::TextTools {

/// Every character in upper case.
std::string upper(std::string_view text);
/// Every character in lower case; a capital sigma that ends a word becomes
/// the final sigma "ς".
std::string lower(std::string_view text);
/// Each character that follows a cased character in lower case, every other
/// one in title case: "they're bill's" gives "They'Re Bill'S".
std::string title(std::string_view text);
/// The first character in title case, the rest in lower case.
std::string capitalize(std::string_view text);
/// Upper-case characters in lower case and lower-case ones in upper case.
std::string swapcase(std::string_view text);
/// The default full case folding of the Unicode standard ("ß" gives "ss",
/// "İ" gives "i̇", "ς" and "Σ" give "σ").
std::string casefold(std::string_view text);

namespace detail {

/// Appends the full case folding of one character. Lone surrogates, which
/// stand for undecodable bytes, fold to themselves.
void append_casefold(char32_t c, std::u32string& out);

}  // namespace detail

}  // namespace Core::TextTools
