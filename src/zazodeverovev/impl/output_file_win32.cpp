#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "Core/error.hpp"
#include "zazodeverovev/impl/output_file.hpp"
#include "zazodeverovev/impl/output_file_platform.hpp"

namespace zazodeverovev::impl {

namespace {

/// The C library's error number closest to a Windows error code.
int errno_of(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        default:
            return EIO;
    }
}

[[noreturn]] void fail(DWORD code, const std::filesystem::path& path) {
    throw Core::OSError::from_errno(errno_of(code), path.string());
}

}  // namespace

namespace detail {

void ensure_real_directory(const std::filesystem::path& dir) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD attributes = ::GetFileAttributesW(dir.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                throw Core::OSError(dir.string() + " is a link; it is not followed", EACCES, dir.string());
            }
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) fail(ERROR_DIRECTORY, dir);
            return;
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) fail(code, dir);
        if (::CreateDirectoryW(dir.c_str(), nullptr)) return;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) fail(::GetLastError(), dir);
    }
    fail(ERROR_ALREADY_EXISTS, dir);
}

std::string temporary_file_name() {
    static std::atomic<unsigned long> counter{0};
    return ".vvz-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".tmp";
}

}  // namespace detail

// The permission bits have no counterpart here.
void OutputFile::open_temporary(const std::filesystem::path& dir, unsigned) {
    HANDLE h;
    do {
        temporary_ = dir / detail::temporary_file_name();
        h = ::CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    } while (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        temporary_.clear();
        fail(code, final_);
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    open_ = true;
}

void OutputFile::write(std::span<const std::byte> data) {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(h, data.data(), chunk, &written, nullptr)) fail(::GetLastError(), final_);
        data = data.subspan(written);
    }
}

void OutputFile::close_file() {
    open_ = false;
    if (!::CloseHandle(reinterpret_cast<HANDLE>(handle_))) fail(::GetLastError(), final_);
}

void OutputFile::rename_into_place() {
    if (!::MoveFileExW(temporary_.c_str(), final_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        fail(::GetLastError(), final_);
    }
}

void OutputFile::discard() noexcept {
    if (open_) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
        open_ = false;
    }
    if (!temporary_.empty()) {
        ::DeleteFileW(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace zazodeverovev::impl
