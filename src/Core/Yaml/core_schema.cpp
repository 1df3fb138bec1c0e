/*
 * Decides by spelling alone which type a plain scalar has, then converts it. core_type tries the
 * patterns in a fixed order, each against the whole text, and resolve_plain_scalar converts only
 * after that. The converters therefore rely on text that already matched and look out for range
 * alone. Whatever no pattern accepts stays a string.
 */
#include "Core/Yaml/core_schema.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "Core/error.hpp"

namespace Core::Yaml {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only these three forms count, so a mixed one such as "nULL" remains text.
bool one_of_spellings(std::string_view text, std::string_view lower, std::string_view title,
                      std::string_view upper) {
    return text == lower || text == title || text == upper;
}

// Refusing the empty text matters for the prefixed integers: "0x" without digits is text, not
// zero.
bool all_of(std::string_view text, bool (*pred)(char)) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!pred(c)) return false;
    }
    return true;
}

// Takes off one sign at most: "+-1" leaves "-1", which then fails the digit test.
std::string_view without_sign(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    return text;
}

bool is_null(std::string_view text) {
    return text.empty() || text == "~" || one_of_spellings(text, "null", "Null", "NULL");
}

bool is_bool(std::string_view text) {
    return one_of_spellings(text, "true", "True", "TRUE") ||
           one_of_spellings(text, "false", "False", "FALSE");
}

// No sign is allowed before the prefix, so "-0o7" is text.
bool is_octal_int(std::string_view text) {
    return text.starts_with("0o") && all_of(text.substr(2), is_octal);
}

bool is_hex_int(std::string_view text) {
    return text.starts_with("0x") && all_of(text.substr(2), is_hex);
}

// Leading zeros do not make a number octal: "010" is ten.
bool is_int(std::string_view text) {
    return all_of(without_sign(text), is_digit) || is_octal_int(text) || is_hex_int(text);
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool is_finite_float(std::string_view text) {
    std::string_view s = without_sign(text);
    size_t i = 0;
    size_t int_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
    size_t frac_digits = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
        // "1." and ".5" pass, since one side of the point is enough; "." alone does not.
        if (int_digits == 0 && frac_digits == 0) return false;
    } else if (int_digits == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
        // An exponent needs digits, so "1e" and "1e+" are text.
        if (exp_digits == 0) return false;
    }
    // Anything left over makes it text: "1.2.3" stops at the second point, at position 3 of 5.
    return i == s.size();
}

bool is_infinity(std::string_view text) {
    return one_of_spellings(without_sign(text), ".inf", ".Inf", ".INF");
}

// Unlike infinity, this takes no sign: "-.nan" is text.
bool is_nan(std::string_view text) { return one_of_spellings(text, ".nan", ".NaN", ".NAN"); }

// `digits` comes without its prefix, which from_chars does not accept; `text` serves the message.
// Reading into an unsigned number first lets the limit be tested: 0x7FFFFFFFFFFFFFFF passes,
// 0x8000000000000000 throws.
Value based_int(std::string_view text, std::string_view digits, int base) {
    uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    if (ec != std::errc() || v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        throw ValueError("integer " + std::string(text) + " is out of range");
    }
    return Value(static_cast<int64_t>(v));
}

Value decimal_int(std::string_view text) {
    // from_chars understands a leading '-' but not a '+'.
    std::string_view digits = text[0] == '+' ? text.substr(1) : text;
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec == std::errc()) return Value(v);
    // Beyond 64 bits: the exact decimal, without leading zeros.
    std::string sign = digits[0] == '-' ? "-" : "";
    digits = without_sign(digits);
    // "-00099999999999999999999" becomes "-99999999999999999999". The min leaves at least one
    // digit in place.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return Value(Decimal{sign + std::string(digits)});
}

Value finite_float(std::string_view text) {
    std::string_view s = text[0] == '+' ? text.substr(1) : text;
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero, each with its sign.
        size_t e = s.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        // Zero is negated too, so "-1e-400" ends as -0.0.
        if (s[0] == '-') v = -v;
    }
    return Value(v);
}

}  // namespace

CoreType core_type(std::string_view text) noexcept {
    if (is_null(text)) return CoreType::Null;
    if (is_bool(text)) return CoreType::Bool;
    // Must come before the float test, whose fraction and exponent are both optional: "12" matches
    // that pattern as well.
    if (is_int(text)) return CoreType::Int;
    if (is_finite_float(text) || is_infinity(text) || is_nan(text)) return CoreType::Float;
    return CoreType::Str;
}

Value resolve_plain_scalar(std::string_view text) {
    switch (core_type(text)) {
        // The empty text ends here, so the reads of text[0] in the other cases have a character to
        // look at.
        case CoreType::Null:
            return Value();
        case CoreType::Bool:
            // One letter is enough, as the text is already known to be a spelling of true or
            // false.
            return Value(text[0] == 't' || text[0] == 'T');
        case CoreType::Int:
            // "0o17" passes on "17" and gives 15.
            if (is_octal_int(text)) return based_int(text, text.substr(2), 8);
            if (is_hex_int(text)) return based_int(text, text.substr(2), 16);
            return decimal_int(text);
        case CoreType::Float:
            if (is_nan(text)) return Value(std::numeric_limits<double>::quiet_NaN());
            if (is_infinity(text)) {
                double inf = std::numeric_limits<double>::infinity();
                return Value(text[0] == '-' ? -inf : inf);
            }
            return finite_float(text);
        case CoreType::Str:
            break;
    }
    return Value(text);
}

}  // namespace Core::Yaml
