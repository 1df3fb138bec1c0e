/*
 * Turns a Windows error code into an OSError that carries the system's message, a C error number
 * and the file name. windows_os_error joins the results of the two lookup functions, and
 * last_windows_os_error feeds it the thread's last error, so it must be called before another API
 * call can change that value.
 */
#include <windows.h>

#include <cerrno>

#include "Core/Platform/wide_text.hpp"
#include "Core/Platform/windows_error.hpp"

namespace Core::Platform {

std::string windows_error_text(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // `buffer`, hence the cast; that memory must be released with LocalFree.
    // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments
    // are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buffer),
        0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) text = to_utf8(std::wstring_view(buffer, length));
    if (buffer != nullptr) LocalFree(buffer);
    // The cast keeps UTF-8 bytes of 0x80 and above, which may be negative as char, from counting
    // as blanks.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "Unknown error" : text;
}

int errno_from_windows_error(unsigned long code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_CURRENT_DIRECTORY:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        default:
            return EINVAL;
    }
}

OSError windows_os_error(unsigned long code, std::string_view filename) {
    std::string text = "[WinError " + std::to_string(code) + "] " + windows_error_text(code);
    if (!filename.empty()) {
        text += ": '";
        text += filename;
        text += "'";
    }
    return OSError(std::move(text), errno_from_windows_error(code), std::string(filename));
}

OSError last_windows_os_error(std::string_view filename) {
    return windows_os_error(GetLastError(), filename);
}

}  // namespace Core::Platform
