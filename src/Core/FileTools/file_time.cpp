/*
 * Converts between nanosecond file times and calendar date-times, and applies this to a file's
 * modification time. Reading splits the count into seconds and a remainder, then into a day and a
 * time of day; writing checks the fields, rebuilds the count and reports overflow. The platform
 * layer does the actual file access and supplies the local offset.
 */
#include "Core/FileTools/file_time.hpp"

#include <chrono>

#include "Core/Platform/file_times.hpp"
#include "Core/error.hpp"

namespace Core::FileTools {

namespace {

constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;
constexpr std::int64_t SECONDS_PER_DAY = 86'400;

/// Floor division of a file time into whole seconds and the nanoseconds
/// after them (0 to 999999999, also before the epoch).
std::pair<std::int64_t, std::int64_t> split_seconds(std::int64_t time_ns) {
    // Division truncates toward zero, so a negative remainder is moved up: -1 ns first gives 0 and
    // -1, then -1 second and 999999999 ns.
    std::int64_t seconds = time_ns / NS_PER_SECOND;
    std::int64_t rest = time_ns % NS_PER_SECOND;
    if (rest < 0) {
        rest += NS_PER_SECOND;
        --seconds;
    }
    return {seconds, rest};
}

/// The wall-clock date-time `seconds` after the epoch, with `rest_ns`
/// nanoseconds cut to microseconds, carrying `offset`.
DateTime datetime_at(std::int64_t seconds, std::int64_t rest_ns, std::optional<int> offset) {
    // The same floor step for days: second -1 becomes day -1 and 86399 seconds, which is
    // 1969-12-31 23:59:59.
    std::int64_t days = seconds / SECONDS_PER_DAY;
    std::int64_t in_day = seconds % SECONDS_PER_DAY;
    if (in_day < 0) {
        in_day += SECONDS_PER_DAY;
        --days;
    }
    const std::chrono::year_month_day ymd{
        std::chrono::sys_days{std::chrono::days{static_cast<std::chrono::days::rep>(days)}}};
    DateTime dt;
    dt.date = {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
               static_cast<int>(static_cast<unsigned>(ymd.day()))};
    dt.time.hour = static_cast<int>(in_day / 3600);
    dt.time.minute = static_cast<int>(in_day / 60 % 60);
    dt.time.second = static_cast<int>(in_day % 60);
    dt.time.microsecond = static_cast<int>(rest_ns / 1000);
    dt.time.utc_offset_seconds = offset;
    return dt;
}

[[noreturn]] void throw_out_of_range() {
    throw ValueError("date-time out of the range of file times");
}

}  // namespace

DateTime time_ns_to_utc_datetime(std::int64_t time_ns) {
    const auto [seconds, rest] = split_seconds(time_ns);
    return datetime_at(seconds, rest, 0);
}

std::int64_t utc_datetime_to_time_ns(const DateTime& dt) {
    const std::chrono::year_month_day ymd{std::chrono::year{dt.date.year},
                                          std::chrono::month{static_cast<unsigned>(dt.date.month)},
                                          std::chrono::day{static_cast<unsigned>(dt.date.day)}};
    const Time& t = dt.time;
    // ok() refuses dates such as 31 April, and must pass before the conversion to sys_days below,
    // whose result is unspecified for an invalid month. A leap second, 60, is refused.
    if (!ymd.ok() || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59 || t.microsecond < 0 || t.microsecond > 999'999) {
        throw ValueError("invalid date-time");
    }
    const std::int64_t days = std::chrono::sys_days{ymd}.time_since_epoch().count();
    // Subtracting the offset gives UTC: 02:00 with an offset of 3600 is 01:00 UTC.
    std::int64_t seconds = days * SECONDS_PER_DAY + t.hour * 3600 + t.minute * 60 + t.second -
                           t.utc_offset_seconds.value_or(0);
    std::int64_t sub_second_ns = std::int64_t{t.microsecond} * 1000;
    // Before the epoch, borrow one second so that the earliest file times
    // do not overflow on the way.
    if (seconds < 0 && sub_second_ns > 0) {
        // For example, -9223372037 s plus 145225000 ns would overflow when multiplied; as
        // -9223372036 s minus 854775000 ns it fits in 64 bits.
        ++seconds;
        sub_second_ns -= NS_PER_SECOND;
    }
    std::int64_t ns = 0;
    // Each builtin returns true on overflow, and the addition runs only when the multiplication
    // succeeded.
    if (__builtin_mul_overflow(seconds, NS_PER_SECOND, &ns) ||
        __builtin_add_overflow(ns, sub_second_ns, &ns)) {
        throw_out_of_range();
    }
    return ns;
}

DateTime get_file_utc_mtime(const std::filesystem::path& filename) {
    return time_ns_to_utc_datetime(Platform::get_file_times_ns(filename).modification_ns);
}

void set_file_mtime(const std::filesystem::path& filename, const DateTime& mtime) {
    // The conversion runs first, so an invalid date-time throws before the file is touched.
    Platform::set_file_mtime_ns(filename, utc_datetime_to_time_ns(mtime));
}

DateTime get_file_local_mtime(const std::filesystem::path& filename, bool with_timezone) {
    const auto [seconds, rest] =
        split_seconds(Platform::get_file_times_ns(filename).modification_ns);
    // The offset is looked up for the file's own instant, not for now, so daylight saving time
    // follows the file's date.
    const int offset = Platform::local_utc_offset_seconds(seconds);
    // Shifting the seconds before the split yields local fields. Without the offset,
    // utc_datetime_to_time_ns would read those fields as UTC.
    return datetime_at(seconds + offset, rest,
                       with_timezone ? std::optional<int>(offset) : std::nullopt);
}

}  // namespace Core::FileTools
