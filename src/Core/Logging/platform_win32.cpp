/*
 * Answers the logging layer's system questions through Win32 and the Microsoft C runtime. File
 * names and modes arrive as UTF-8 and go through widen, since narrow fopen would not reliably read
 * them as UTF-8.
 */
#include "Core/Logging/platform.hpp"

#define WIN32_LEAN_AND_MEAN
#define NOGDI
#include <windows.h>

namespace Core::Logging::detail {

namespace {

std::wstring widen(const std::string& text) {
    // MultiByteToWideChar fails for a length of 0.
    if (text.empty()) return {};
    int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

}  // namespace

std::uint64_t os_thread_id() noexcept { return ::GetCurrentThreadId(); }

std::uint64_t os_process_id() noexcept { return ::GetCurrentProcessId(); }

std::tm local_time(std::time_t t) noexcept {
    std::tm tm{};
    ::localtime_s(&tm, &t);
    return tm;
}

std::tm utc_time(std::time_t t) noexcept {
    std::tm tm{};
    ::gmtime_s(&tm, &t);
    return tm;
}

std::FILE* open_file(const std::string& filename, const char* mode) noexcept {
    // widen allocates and may throw, which would end the program if it left this noexcept
    // function.
    try {
        return ::_wfopen(widen(filename).c_str(), widen(mode).c_str());
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Core::Logging::detail
