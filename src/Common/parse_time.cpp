/*
 * Reads a time of day from left to right, each helper taking what it recognises off the front of
 * the remaining text. A step runs only if the one before it succeeded, and a single check at the
 * end covers missing parts, leftover text and ranges.
 */
#include "Common/parse_time.hpp"

#include <optional>

#include "Core/error.hpp"

namespace Common {

namespace {

/// The number of `min_digits` to `max_digits` digits at the start of `text`,
/// taken off it; absent when there are none or too many.
std::optional<int> take_number(std::string_view& text, std::size_t min_digits,
                               std::size_t max_digits) {
    std::size_t n = 0;
    int value = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        // Stopping at the digit limit before adding the digit also keeps `value` small, however
        // long the run of digits is.
        if (++n > max_digits) return std::nullopt;
        value = value * 10 + (text[n - 1] - '0');
    }
    if (n < min_digits) return std::nullopt;
    text.remove_prefix(n);
    return value;
}

bool take_colon(std::string_view& text) {
    if (!text.starts_with(':')) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

Core::Time parse_time(std::string_view text) {
    std::string_view rest = text;
    Core::Time time;
    auto hour = take_number(rest, 1, 2);
    // Only `second` starts at 0, so "7:05" gives 7, 5, 0. In "7:05:" the second colon is taken and
    // the missing number empties `second`, which fails.
    std::optional<int> minute, second = 0;
    if (hour && take_colon(rest)) minute = take_number(rest, 2, 2);
    if (minute && take_colon(rest)) second = take_number(rest, 2, 2);
    if (!hour || !minute || !second || !rest.empty() || *hour > 23 || *minute > 59 || *second > 59)
        throw Core::ValueError("Invalid time of day " + Core::repr(text) +
                               ": expected HH:MM or HH:MM:SS");
    time.hour = *hour;
    time.minute = *minute;
    time.second = *second;
    return time;
}

}  // namespace Common
