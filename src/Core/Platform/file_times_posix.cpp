/*
 * Converts between the system's pairs of seconds and nanoseconds and single nanosecond counts, and
 * takes the zone offset from the C library's local time.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "Core/Platform/file_times.hpp"
#include "Core/error.hpp"

namespace Core::Platform {

namespace {

constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;

std::int64_t to_ns(const struct timespec& ts) {
    return static_cast<std::int64_t>(ts.tv_sec) * NS_PER_SECOND + ts.tv_nsec;
}

}  // namespace

FileTimesNs get_file_times_ns(const std::filesystem::path& filename) {
    struct stat st {};
    if (::stat(filename.c_str(), &st) != 0) throw OSError::from_errno(errno, filename.string());
    return {to_ns(st.st_atim), to_ns(st.st_mtim)};
}

void set_file_mtime_ns(const std::filesystem::path& filename, std::int64_t mtime_ns) {
    // Floor division, so that times before 1970 keep a nanosecond part in range.
    std::int64_t seconds = mtime_ns / NS_PER_SECOND;
    std::int64_t rest = mtime_ns % NS_PER_SECOND;
    // For -1 the division leaves 0 seconds and rest -1; this turns them into -1 seconds and
    // 999'999'999 ns, since utimensat refuses a negative nanosecond part.
    if (rest < 0) {
        rest += NS_PER_SECOND;
        --seconds;
    }
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(rest);
    // With flags 0 a symbolic link is followed, as stat does above, so both functions act on the
    // link's target.
    if (::utimensat(AT_FDCWD, filename.c_str(), times, 0) != 0) {
        throw OSError::from_errno(errno, filename.string());
    }
}

int local_utc_offset_seconds(std::int64_t unix_seconds) {
    // Follow changes of TZ made while the process runs.
    ::tzset();
    const time_t t = static_cast<time_t>(unix_seconds);
    struct tm local {};
    // localtime_r need not look at TZ itself, which is why tzset comes first.
    if (::localtime_r(&t, &local) == nullptr) throw OSError::from_errno(errno);
    return static_cast<int>(local.tm_gmtoff);
}

}  // namespace Core::Platform
