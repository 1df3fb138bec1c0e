#pragma once
/// File times in nanoseconds since 1970-01-01 UTC, and the local time zone's
/// offset from UTC, as the operating system reports them.

#include <cstdint>
#include <filesystem>

namespace Core::Platform {

struct FileTimesNs {
    std::int64_t access_ns = 0;
    std::int64_t modification_ns = 0;
};

/// The file's access and modification times; fails with OSError naming the
/// file.
FileTimesNs get_file_times_ns(const std::filesystem::path& filename);

/// Sets the file's modification time and leaves its access time untouched;
/// fails with OSError naming the file, changing nothing.
void set_file_mtime_ns(const std::filesystem::path& filename, std::int64_t mtime_ns);

/// The local time zone's offset from UTC in seconds (east positive) at the
/// instant `unix_seconds`, with the zone's daylight-saving rules.
int local_utc_offset_seconds(std::int64_t unix_seconds);

}  // namespace Core::Platform
