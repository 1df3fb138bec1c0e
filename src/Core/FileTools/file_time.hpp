#pragma once
/// Exact conversions between file times (whole nanoseconds since
/// 1970-01-01 00:00:00 UTC) and date-times, and reading and setting a file's
/// modification time through them, so that a time read from one file can be
/// given to another without drift.
///
/// A file time made into a date-time loses its digits below a microsecond
/// (they are dropped, never rounded); a date-time made into a file time and
/// back is unchanged.

#include <cstdint>
#include <filesystem>

#include "Core/value.hpp"

namespace Core::FileTools {

/// The UTC date-time (offset 0) of a file time, to the microsecond below.
DateTime time_ns_to_utc_datetime(std::int64_t time_ns);

/// The file time of a date-time; a date-time without offset counts as UTC.
/// Fails with ValueError for an invalid date or one beyond the range of
/// file times (the years 1677 to 2262).
std::int64_t utc_datetime_to_time_ns(const DateTime& dt);

/// The file's modification time as a UTC date-time; fails with OSError.
DateTime get_file_utc_mtime(const std::filesystem::path& filename);

/// Gives the file the modification time `mtime`, to the nanosecond, and
/// leaves its access time as it was. Fails with OSError, changing nothing,
/// when the file does not exist.
void set_file_mtime(const std::filesystem::path& filename, const DateTime& mtime);

/// The file's modification time in the machine's local time zone, with the
/// zone's offset at that instant, or (`with_timezone` false) the same
/// wall-clock time without offset.
DateTime get_file_local_mtime(const std::filesystem::path& filename, bool with_timezone = true);

}  // namespace Core::FileTools
