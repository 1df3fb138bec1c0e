#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "Core/Platform/file_reader.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/Platform/wide_text.hpp"
#include "Core/Platform/windows_error.hpp"

namespace Core::Platform {

FileReader::FileReader(const std::filesystem::path& filename)
    : handle_(0), filename_(path_text(filename)) {
    // Others may go on reading, writing, renaming or deleting the file.
    HANDLE handle = CreateFileW(filename.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // Named by the C library's error number, as opening a file with the C
    // library would report it.
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Windows refuses to open a directory as a file with "access denied";
        // the C library says what it is.
        const DWORD attributes = GetFileAttributesW(filename.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            throw OSError::from_errno(EISDIR, filename_);
        }
        throw OSError::from_errno(errno_from_windows_error(error), filename_);
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

FileReader::~FileReader() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

std::size_t FileReader::read(std::span<std::byte> buffer) {
    // One ReadFile takes at most a DWORD's worth of bytes.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer.data(), wanted, &got, nullptr)) {
        throw OSError::from_errno(errno_from_windows_error(GetLastError()), filename_);
    }
    return got;
}

}  // namespace Core::Platform
