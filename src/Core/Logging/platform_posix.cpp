#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "Core/Logging/platform.hpp"

namespace Core::Logging::detail {

namespace {

// getpid is a system call that costs more than the rest of a record, so the
// id is kept; a forked child forgets it.
std::atomic<std::uint64_t> process_id{0};

void forget_process_id() { process_id.store(0, std::memory_order_relaxed); }

}  // namespace

std::uint64_t os_thread_id() noexcept {
    thread_local const auto id = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    return id;
}

std::uint64_t os_process_id() noexcept {
    static const bool forget_on_fork =
        (::pthread_atfork(nullptr, nullptr, forget_process_id), true);
    (void)forget_on_fork;
    std::uint64_t id = process_id.load(std::memory_order_relaxed);
    if (id == 0) {
        id = static_cast<std::uint64_t>(::getpid());
        process_id.store(id, std::memory_order_relaxed);
    }
    return id;
}

std::tm local_time(std::time_t t) noexcept {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

std::tm utc_time(std::time_t t) noexcept {
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    return tm;
}

std::FILE* open_file(const std::string& filename, const char* mode) noexcept {
    return std::fopen(filename.c_str(), mode);
}

}  // namespace Core::Logging::detail
