/*
 * Builds ISO 8601 text from small pieces: iso_datetime joins iso_date and iso_time, and iso_time
 * appends the fraction and the UTC offset. Fields are zero-padded and printed as they come,
 * without a range check.
 */
#include "Core/iso_datetime.hpp"

#include <cstdio>
#include <cstdlib>

namespace Core {

namespace {

std::string two_digits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string fraction_text(int microsecond, IsoFraction fraction) {
    if (microsecond == 0) return {};
    char buf[16];
    // 500000 gives ".500" in this mode and ".500000" in the other; 500001 gives ".500001" in both.
    if (fraction == IsoFraction::milli_when_whole && microsecond % 1000 == 0) {
        std::snprintf(buf, sizeof buf, ".%03d", microsecond / 1000);
    } else {
        std::snprintf(buf, sizeof buf, ".%06d", microsecond);
    }
    return buf;
}

}  // namespace

std::string iso_date(const Date& date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buf;
}

std::string iso_utc_offset(int offset_seconds) {
    std::string text = offset_seconds < 0 ? "-" : "+";
    // The sign is already written, so the divisions work on a positive number: -19800 becomes
    // 19800, which gives "-05:30".
    const int total = std::abs(offset_seconds);
    text += two_digits(total / 3600) + ":" + two_digits(total / 60 % 60);
    if (total % 60 != 0) text += ":" + two_digits(total % 60);
    return text;
}

std::string iso_time(const Time& time, IsoFraction fraction) {
    std::string text = two_digits(time.hour) + ":" + two_digits(time.minute) + ":" +
                       two_digits(time.second) + fraction_text(time.microsecond, fraction);
    if (time.utc_offset_seconds) text += iso_utc_offset(*time.utc_offset_seconds);
    return text;
}

std::string iso_datetime(const DateTime& dt, char separator, IsoFraction fraction) {
    return iso_date(dt.date) + separator + iso_time(dt.time, fraction);
}

}  // namespace Core
