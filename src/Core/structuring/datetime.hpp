#pragma once
/// Text forms of dates, times of day and date-times, and their parsing from
/// ISO 8601 text.
///
///     unstructure_datetime_as_iso(dt);   // "2023-05-17 14:03:22.123456+02:00"
///     structure_datetime_from_iso(Value("2023-05-17T14:03:22.5"));
///     structure_datetime_from_iso(Value(5));
///     // TypeError: Cannot parse int (=5) as datetime
///
/// Fractions of a second are written only when not zero: 3 digits when the
/// microseconds are whole milliseconds, else 6. The offset from UTC is
/// written as +HH:MM, with :SS only when it is not whole minutes.

#include <cstdint>
#include <functional>
#include <string>

#include "Core/value.hpp"

namespace Core::structuring {

/// A time zone: its offset from UTC in seconds (east positive) at the
/// instant given in seconds since 1970-01-01 UTC.
using TimeZone = std::function<int(std::int64_t unix_seconds)>;

/// The zone with a fixed offset.
TimeZone fixed_offset_zone(int offset_seconds);
/// The machine's local zone with its daylight-saving rules.
TimeZone local_time_zone();

/// `dt` at the same instant in `zone`; a date-time without offset counts as
/// UTC.
DateTime to_time_zone(const DateTime& dt, const TimeZone& zone);

/// "YYYY-MM-DD HH:MM:SS[.fff|.ffffff][+HH:MM[:SS]]".
std::string unstructure_datetime_as_iso(const DateTime& dt);
/// The date-time of an ISO 8601 text ("T" or a space between date and
/// time), keeping the offset written in it; converted to `zone` when one is
/// given. Fails with TypeError "Cannot parse {type} (={value}) as datetime"
/// for a value that is not text, with ValueError for text that does not
/// parse.
DateTime structure_datetime_from_iso(const Value& value, const TimeZone& zone = nullptr);

/// "YYYY-MM-DD".
std::string unstructure_date_as_iso(const Date& date);
/// The date of an ISO 8601 text ("Cannot parse ... as date" for non-text).
Date structure_date_from_iso(const Value& value);

/// "HH:MM:SS[.fff|.ffffff][+HH:MM[:SS]]".
std::string unstructure_time_as_iso(const Time& time);
/// The time of day of an ISO 8601 text ("Cannot parse ... as time" for
/// non-text), with its offset when it has one.
Time structure_time_from_iso(const Value& value);

}  // namespace Core::structuring
