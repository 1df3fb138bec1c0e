/*
 * Converts dates, times of day and date-times to ISO text and back, and moves date-times between
 * time zones. Parsing runs one cursor, `IsoReader`, from left to right: each structuring function
 * first checks that the value is text, reads the parts it expects and then calls `expect_end()`,
 * so leftover characters fail. Zone conversion goes through seconds since 1970 in UTC, asks the
 * zone for its offset at that instant and splits the shifted count back into a day and a time of
 * day.
 */
#include "Core/structuring/datetime.hpp"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "Core/Platform/file_times.hpp"
#include "Core/class_name.hpp"
#include "Core/error.hpp"
#include "Core/iso_datetime.hpp"

namespace Core::structuring {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86'400;

// ---- Writing -------------------------------------------------------------

// ---- Parsing -------------------------------------------------------------

[[noreturn]] void invalid(std::string_view text) {
    throw ValueError("Invalid isoformat string: " + repr(text));
}

[[noreturn]] void cannot_parse(const Value& value, std::string_view as) {
    throw TypeError("Cannot parse " + class_name(value) + " (=" + to_string(value) + ") as " +
                    std::string(as));
}

/// A cursor over the text being parsed; every failure names the whole text.
class IsoReader {
  public:
    explicit IsoReader(std::string_view text) : text_(text) {}

    bool at_end() const noexcept { return pos_ == text_.size(); }
    // The '\0' at the end matches no digit, sign or separator, so the reading methods need no
    // bounds check of their own.
    char peek() const noexcept { return at_end() ? '\0' : text_[pos_]; }
    bool accept(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    void expect(char c) {
        if (!accept(c)) fail();
    }
    void expect_end() {
        if (!at_end()) fail();
    }
    [[noreturn]] void fail() const { invalid(text_); }

    /// Exactly `count` decimal digits, in [low, high].
    int number(int count, int low, int high) {
        // Leading zeros count towards `count`: "07" gives 7, while "7" fails on the missing second
        // digit.
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (c < '0' || c > '9') fail();
            n = n * 10 + (c - '0');
            ++pos_;
        }
        if (n < low || n > high) fail();
        return n;
    }

    Date date() {
        Date d;
        d.year = number(4, 1, 9999);
        expect('-');
        d.month = number(2, 1, 12);
        expect('-');
        d.day = number(2, 1, 31);
        // The limit of 31 above ignores the month; the calendar check refuses days such as
        // 2023-02-29.
        const std::chrono::year_month_day ymd{std::chrono::year{d.year},
                                              std::chrono::month{static_cast<unsigned>(d.month)},
                                              std::chrono::day{static_cast<unsigned>(d.day)}};
        if (!ymd.ok()) fail();
        return d;
    }

    /// HH[:MM[:SS[.f...]]] followed by an optional offset.
    Time time() {
        Time t;
        t.hour = number(2, 0, 23);
        if (accept(':')) {
            t.minute = number(2, 0, 59);
            if (accept(':')) {
                // A leap second written as 60 is refused.
                t.second = number(2, 0, 59);
                // A fraction is read only after seconds. In "14:03.5" the ".5" stays unread and
                // the caller's `expect_end()` fails.
                t.microsecond = fraction();
            }
        }
        t.utc_offset_seconds = offset();
        return t;
    }

  private:
    /// A fraction of a second after "." or ",": at least one digit; digits
    /// below the microsecond are dropped.
    int fraction() {
        if (!accept('.') && !accept(',')) return 0;
        int micro = 0;
        int digits = 0;
        while (peek() >= '0' && peek() <= '9') {
            // Digits past the sixth are still consumed and counted, so that the offset after them
            // can be read.
            if (digits < 6) micro = micro * 10 + (peek() - '0');
            ++digits;
            ++pos_;
        }
        if (digits == 0) fail();
        // Scales short fractions to microseconds: ".5" gives 5 with one digit, then five
        // multiplications make 500000.
        for (; digits < 6; ++digits) micro *= 10;
        return micro;
    }

    /// "Z", or a sign and HH[:MM[:SS[.ffffff]]] / HHMM; absent when none.
    std::optional<int> offset() {
        // Zero is a present offset, unlike the `nullopt` below for a text that names none.
        if (accept('Z')) return 0;
        const char sign = peek();
        if (sign != '+' && sign != '-') return std::nullopt;
        ++pos_;
        int seconds = number(2, 0, 23) * 3600;
        const bool colon = accept(':');
        // Digits right after the hours are the HHMM form: "+0530" gives 5 * 3600 + 30 * 60 =
        // 19800. Seconds are accepted only in the form with colons.
        if (colon || (peek() >= '0' && peek() <= '9')) {
            seconds += number(2, 0, 59) * 60;
            if (colon && accept(':')) {
                seconds += number(2, 0, 59);
                // Offsets are kept in whole seconds: only a zero fraction fits.
                if (fraction() != 0) fail();
            }
        }
        // The sign covers the whole sum, so "-03:30" is -12600 and not -3 hours plus 30 minutes.
        return sign == '-' ? -seconds : seconds;
    }

    // A view, not a copy: the text must outlive the reader.
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Days since 1970-01-01, negative before it; `civil_from_days` is the inverse.
std::int64_t days_from_civil(const Date& d) {
    const std::chrono::year_month_day ymd{std::chrono::year{d.year},
                                          std::chrono::month{static_cast<unsigned>(d.month)},
                                          std::chrono::day{static_cast<unsigned>(d.day)}};
    return std::chrono::sys_days{ymd}.time_since_epoch().count();
}

Date civil_from_days(std::int64_t days) {
    const std::chrono::year_month_day ymd{
        std::chrono::sys_days{std::chrono::days{static_cast<std::chrono::days::rep>(days)}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace

TimeZone fixed_offset_zone(int offset_seconds) {
    return [offset_seconds](std::int64_t) { return offset_seconds; };
}

TimeZone local_time_zone() {
    return
        [](std::int64_t unix_seconds) { return Platform::local_utc_offset_seconds(unix_seconds); };
}

DateTime to_time_zone(const DateTime& dt, const TimeZone& zone) {
    const Time& t = dt.time;
    // Subtracting the offset leads to UTC: 14:00 at +02:00 is 12:00 UTC.
    const std::int64_t instant = days_from_civil(dt.date) * SECONDS_PER_DAY + t.hour * 3600 +
                                 t.minute * 60 + t.second - t.utc_offset_seconds.value_or(0);
    // `zone` must hold a function; calling an empty one throws `std::bad_function_call`.
    const int offset = zone(instant);
    std::int64_t local = instant + offset;
    std::int64_t days = local / SECONDS_PER_DAY;
    std::int64_t in_day = local % SECONDS_PER_DAY;
    // Division rounds towards zero, so instants before 1970 need a correction: -3600 gives day 0
    // and remainder -3600, which become day -1 and 82800, that is 1969-12-31 23:00.
    if (in_day < 0) {
        in_day += SECONDS_PER_DAY;
        --days;
    }
    DateTime result;
    result.date = civil_from_days(days);
    result.time = {static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60),
                   static_cast<int>(in_day % 60), t.microsecond, offset};
    return result;
}

std::string unstructure_date_as_iso(const Date& date) { return iso_date(date); }

std::string unstructure_time_as_iso(const Time& time) {
    return iso_time(time, IsoFraction::milli_when_whole);
}

std::string unstructure_datetime_as_iso(const DateTime& dt) {
    return iso_datetime(dt, ' ', IsoFraction::milli_when_whole);
}

DateTime structure_datetime_from_iso(const Value& value, const TimeZone& zone) {
    if (!value.is_text()) cannot_parse(value, "datetime");
    IsoReader reader(value.as_text());
    DateTime dt;
    dt.date = reader.date();
    // A date alone is enough and leaves `dt.time` at its defaults. Once a separator is read, a
    // time must follow.
    if (!reader.at_end()) {
        if (!reader.accept('T') && !reader.accept(' ')) reader.fail();
        dt.time = reader.time();
    }
    reader.expect_end();
    // An empty `zone` means no conversion, and the date-time is returned as read.
    return zone ? to_time_zone(dt, zone) : dt;
}

Date structure_date_from_iso(const Value& value) {
    if (!value.is_text()) cannot_parse(value, "date");
    IsoReader reader(value.as_text());
    Date date = reader.date();
    // A date followed by a time is refused here, not cut down to its date.
    reader.expect_end();
    return date;
}

Time structure_time_from_iso(const Value& value) {
    if (!value.is_text()) cannot_parse(value, "time");
    IsoReader reader(value.as_text());
    Time time = reader.time();
    reader.expect_end();
    return time;
}

}  // namespace Core::structuring
