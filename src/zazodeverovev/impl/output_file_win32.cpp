#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "Core/FileTools/file_time.hpp"
#include "Core/error.hpp"
#include "zazodeverovev/impl/output_file.hpp"

namespace zazodeverovev::impl {

namespace {

std::atomic<unsigned long> temporary_counter{0};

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

/// Makes sure that `dir` is a directory of its own: made when missing,
/// refused when it is a link (reparse point) or something else.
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

}  // namespace

std::filesystem::path make_directories(const std::filesystem::path& root, const Core::FileTools::RelPath& rel) {
    const auto inside = contained_path(rel);
    if (!inside) throw Core::ValueError(Core::repr(rel.str()) + " lies outside the destination directory");
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) throw Core::OSError::from_errno(ENOENT, root.string());
    std::filesystem::path dir = root;
    for (const std::string& part : inside->parts()) {
        dir /= part;
        ensure_real_directory(dir);
    }
    return dir;
}

OutputFile::OutputFile(const std::filesystem::path& root, const Core::FileTools::RelPath& rel, unsigned)
    : handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
    const auto inside = contained_path(rel);
    if (!inside) throw Core::ValueError(Core::repr(rel.str()) + " lies outside the destination directory");
    if (inside->empty()) throw Core::ValueError(Core::repr(rel.str()) + " names no file");
    const std::filesystem::path dir = make_directories(root, inside->parent());
    final_ = dir / inside->name();

    HANDLE h;
    do {
        temporary_ = dir / (".vvz-" + std::to_string(::GetCurrentProcessId()) + "-" +
                            std::to_string(++temporary_counter) + ".tmp");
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

OutputFile::~OutputFile() { discard(); }

void OutputFile::write(std::span<const std::byte> data) {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(h, data.data(), chunk, &written, nullptr)) fail(::GetLastError(), final_);
        data = data.subspan(written);
    }
}

void OutputFile::commit(const std::optional<Core::DateTime>& mtime) {
    open_ = false;
    if (!::CloseHandle(reinterpret_cast<HANDLE>(handle_))) {
        const DWORD code = ::GetLastError();
        discard();
        fail(code, final_);
    }
    try {
        if (mtime) Core::FileTools::set_file_mtime(temporary_, *mtime);
    } catch (const Core::OSError& e) {
        discard();
        throw Core::OSError::from_errno(e.error_number(), final_.string());
    } catch (...) {
        discard();
        throw;
    }
    if (!::MoveFileExW(temporary_.c_str(), final_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD code = ::GetLastError();
        discard();
        fail(code, final_);
    }
    temporary_.clear();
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
