#pragma once
/// What the logging layer needs of the operating system.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace Core::Logging::detail {

/// The operating system's id of the calling thread (small numbers).
std::uint64_t os_thread_id() noexcept;
std::uint64_t os_process_id() noexcept;
/// `t` in local time.
std::tm local_time(std::time_t t) noexcept;
/// `t` in UTC.
std::tm utc_time(std::time_t t) noexcept;
/// Opens a file by its UTF-8 name with a C stdio mode; null and errno set on
/// failure.
std::FILE* open_file(const std::string& filename, const char* mode) noexcept;

}  // namespace Core::Logging::detail
