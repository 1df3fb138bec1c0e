#pragma once
// What reading JSON text shares between `loads` and `JsonDocument`: the
// parser's value kind, the exact text of numbers and failure texts.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Core::json::detail {

// Long double floats let the parser accept exponents far beyond the range of
// double; the number's own text is what the value is made from.
using JsonType = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                      std::uint64_t, long double>;

/// The canonical text of an exact decimal for a JSON number: the digits
/// with the point where it belongs while the exponent is small
/// ("0.10", "123.450", "-0.0"), else one digit, a fraction and an exponent
/// ("1E+5", "1.5E-7", "0E-7").
/// Fails with JSONDecodeError for an exponent beyond 15 digits.
std::string decimal_text(std::string_view number);

/// The failure text for arrays and objects nested deeper than
/// `MAX_NESTING_DEPTH`.
std::string too_deep_text();

/// The parser's failure text without the library's tag.
std::string parse_error_text(const nlohmann::detail::exception& e);

/// Fails with JSONDecodeError when `text`, which the parser has just read
/// whole, holds a NUL byte. The parser takes one for the end of the input,
/// so after a value it accepted, a NUL byte starts bytes it never looked at
/// ("123", NUL, "00" would read as 123); every byte after the value must be
/// a blank.
void check_nothing_after_value(std::string_view text);

}  // namespace Core::json::detail
