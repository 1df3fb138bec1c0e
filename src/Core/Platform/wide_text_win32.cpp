/*
 * Converts text between UTF-8 and UTF-16 with two Windows calls each way, the first to learn the
 * length and the second to fill a string of that size.
 */
#include <windows.h>

#include <climits>
#include <stdexcept>

#include "Core/Platform/wide_text.hpp"

namespace Core::Platform {

std::wstring to_wide(std::string_view text) {
    // The API treats a length of zero as an error.
    if (text.empty()) return {};
    if (text.size() > INT_MAX) throw std::length_error("text too long for the system");
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
    return wide;
}

std::string to_utf8(std::wstring_view text) {
    if (text.empty()) return {};
    // One UTF-16 unit takes at most three UTF-8 bytes, so this limit keeps the output length
    // within an int too.
    if (text.size() > INT_MAX / 3) throw std::length_error("text too long for the system");
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
    return narrow;
}

}  // namespace Core::Platform
