#include <windows.h>

#include <ctime>

#include "Core/Platform/file_times.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/Platform/wide_text.hpp"
#include "Core/Platform/windows_error.hpp"

namespace Core::Platform {

namespace {

// FILETIME counts 100 ns ticks since 1601-01-01 UTC.
constexpr std::int64_t NS_PER_TICK = 100;
constexpr std::int64_t TICKS_1601_TO_1970 = 116'444'736'000'000'000;

std::int64_t to_ns(const FILETIME& time) {
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (static_cast<std::int64_t>(ticks) - TICKS_1601_TO_1970) * NS_PER_TICK;
}

// A handle that opens files and directories alike for reading or writing
// their attributes, without blocking other readers and writers.
class AttributeHandle {
  public:
    AttributeHandle(const std::filesystem::path& filename, DWORD access)
        : handle_(CreateFileW(filename.c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {
        if (handle_ == INVALID_HANDLE_VALUE) throw last_windows_os_error(path_text(filename));
    }
    ~AttributeHandle() { CloseHandle(handle_); }
    AttributeHandle(const AttributeHandle&) = delete;
    AttributeHandle& operator=(const AttributeHandle&) = delete;

    HANDLE get() const noexcept { return handle_; }

  private:
    HANDLE handle_;
};

}  // namespace

FileTimesNs get_file_times_ns(const std::filesystem::path& filename) {
    AttributeHandle file(filename, FILE_READ_ATTRIBUTES);
    FILETIME access{};
    FILETIME modification{};
    if (!GetFileTime(file.get(), nullptr, &access, &modification)) {
        throw last_windows_os_error(path_text(filename));
    }
    return {to_ns(access), to_ns(modification)};
}

void set_file_mtime_ns(const std::filesystem::path& filename, std::int64_t mtime_ns) {
    // Floor division, so that a time between two ticks goes to the earlier one.
    std::int64_t ticks = mtime_ns / NS_PER_TICK;
    if (mtime_ns % NS_PER_TICK < 0) --ticks;
    // Every time of the 64-bit nanosecond range (1677 to 2262) lies after
    // 1601, where the ticks begin.
    const std::uint64_t file_ticks = static_cast<std::uint64_t>(ticks + TICKS_1601_TO_1970);
    FILETIME modification{static_cast<DWORD>(file_ticks & 0xFFFFFFFFu),
                          static_cast<DWORD>(file_ticks >> 32)};
    AttributeHandle file(filename, FILE_WRITE_ATTRIBUTES);
    // No creation or access time given: both stay as they are.
    if (!SetFileTime(file.get(), nullptr, nullptr, &modification)) {
        throw last_windows_os_error(path_text(filename));
    }
}

int local_utc_offset_seconds(std::int64_t unix_seconds) {
    // The C library's local time follows TZ when it is set, else the
    // system's time zone, with its daylight-saving rules.
    _tzset();
    const __time64_t t = static_cast<__time64_t>(unix_seconds);
    struct tm local {};
    if (_localtime64_s(&local, &t) != 0) throw windows_os_error(ERROR_INVALID_PARAMETER);
    const __time64_t as_utc = _mkgmtime64(&local);
    if (as_utc == -1) throw windows_os_error(ERROR_INVALID_PARAMETER);
    return static_cast<int>(as_utc - t);
}

}  // namespace Core::Platform
