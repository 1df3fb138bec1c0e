#include "Core/Logging/platform.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

namespace Core::Logging::detail {

std::uint64_t os_thread_id() noexcept {
    thread_local const auto id = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    return id;
}

std::uint64_t os_process_id() noexcept { return static_cast<std::uint64_t>(::getpid()); }

std::tm local_time(std::time_t t) noexcept {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

std::FILE* open_file(const std::string& filename, const char* mode) noexcept {
    return std::fopen(filename.c_str(), mode);
}

std::string absolute_path(const std::string& filename) {
    return std::filesystem::absolute(filename).lexically_normal().string();
}

}  // namespace Core::Logging::detail
