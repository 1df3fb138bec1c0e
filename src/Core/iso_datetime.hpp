#pragma once
/// ISO 8601 text of dates, times and date-times, as the value's text form,
/// the JSON writer and the structuring hooks write them.
///
///     iso_datetime(dt, ' ');                              // "2023-05-17 14:03:22.500000+02:00"
///     iso_datetime(dt, 'T', IsoFraction::milli_when_whole);  // "2023-05-17T14:03:22.500+02:00"

#include <string>

#include "Core/value.hpp"

namespace Core {

/// How the fraction of a second is written; a zero fraction is always left out.
enum class IsoFraction {
    micro,             ///< six digits
    milli_when_whole,  ///< three digits for whole milliseconds, else six
};

/// "YYYY-MM-DD".
std::string iso_date(const Date& date);

/// "+HH:MM", with ":SS" when the offset has seconds.
std::string iso_utc_offset(int offset_seconds);

/// "HH:MM:SS", the fraction, then the UTC offset when the time has one.
std::string iso_time(const Time& time, IsoFraction fraction = IsoFraction::micro);

/// The date, `separator` (' ' or 'T'), then the time as `iso_time` writes it.
std::string iso_datetime(const DateTime& dt, char separator,
                         IsoFraction fraction = IsoFraction::micro);

}  // namespace Core
