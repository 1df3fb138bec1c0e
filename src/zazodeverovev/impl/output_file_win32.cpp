// Windows has no openat: files and directories below the root are opened
// with NtCreateFile relative to the handle of their directory, with
// FILE_OPEN_REPARSE_POINT so that a link (symbolic link, junction or any
// other reparse point) is opened itself and refused instead of followed.
// Files are renamed and deleted through their own handle, within the
// directory they were made in.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Core/Platform/path_text.hpp"
#include "Core/Platform/wide_text.hpp"
#include "Core/error.hpp"
#include "zazodeverovev/impl/output_file.hpp"
#include "zazodeverovev/impl/output_file_platform.hpp"

namespace zazodeverovev::impl {

namespace {

// NTSTATUS values that the code below tells apart.
constexpr NTSTATUS NAME_NOT_FOUND = static_cast<NTSTATUS>(0xC0000034L);
constexpr NTSTATUS NAME_COLLISION = static_cast<NTSTATUS>(0xC0000035L);
constexpr NTSTATUS PATH_NOT_FOUND = static_cast<NTSTATUS>(0xC000003AL);
constexpr NTSTATUS NOT_A_DIRECTORY = static_cast<NTSTATUS>(0xC0000103L);
constexpr NTSTATUS IS_A_DIRECTORY = static_cast<NTSTATUS>(0xC00000BAL);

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

int errno_of_status(NTSTATUS status) {
    switch (status) {
        case NOT_A_DIRECTORY:
            return ENOTDIR;
        case IS_A_DIRECTORY:
            return EISDIR;
        default:
            return errno_of(RtlNtStatusToDosError(status));
    }
}

[[noreturn]] void fail(DWORD code, const std::filesystem::path& path) {
    throw Core::OSError::from_errno(errno_of(code), Core::Platform::path_text(path));
}

[[noreturn]] void fail_status(NTSTATUS status, const std::filesystem::path& path) {
    throw Core::OSError::from_errno(errno_of_status(status), Core::Platform::path_text(path));
}

HANDLE handle_of(detail::Handle handle) { return reinterpret_cast<HANDLE>(handle); }
detail::Handle handle_value(HANDLE handle) { return reinterpret_cast<detail::Handle>(handle); }

/// One name (UTF-8) in the system's UTF-16.
std::wstring wide(const std::string& name) { return Core::Platform::to_wide(name); }

/// NtCreateFile for `name` relative to the directory `dir`; the status.
NTSTATUS create_at(HANDLE dir, const std::wstring& name, ACCESS_MASK access, ULONG attributes,
                   ULONG disposition, ULONG options, HANDLE& out) {
    UNICODE_STRING object_name;
    object_name.Buffer = const_cast<PWSTR>(name.c_str());
    object_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    object_name.MaximumLength = object_name.Length;
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &object_name, OBJ_CASE_INSENSITIVE, dir, nullptr);
    IO_STATUS_BLOCK io{};
    out = INVALID_HANDLE_VALUE;
    const NTSTATUS status =
        NtCreateFile(&out, access | SYNCHRONIZE, &object, &io, nullptr, attributes,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, disposition,
                     options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (status < 0) out = INVALID_HANDLE_VALUE;
    return status;
}

/// Whether the open file or directory is a reparse point (a link).
bool is_reparse_point(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    return !::GetFileInformationByHandle(h, &info) ||
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

/// Marks the open file to be deleted when its last handle closes.
void delete_on_close(HANDLE h) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof(disposition));
}

/// The outcome of trying to lock a temporary file.
enum class Lock {
    Taken,
    Held,         ///< another handle holds it
    Unsupported,  ///< the file system keeps no locks
};

/// Takes the exclusive lock of the temporary file `h` without waiting: one
/// byte far beyond any data, so that the lock never stands in the way of
/// reading or writing the file.
Lock lock_temporary(HANDLE h) {
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return Lock::Taken;
    const DWORD code = ::GetLastError();
    return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? Lock::Held
                                                                    : Lock::Unsupported;
}

/// Whether the open file is to be deleted: another run's clean-up took its
/// lock between its creation and the lock of its own run.
bool delete_pending(HANDLE h) {
    FILE_STANDARD_INFO info{};
    return !::GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof(info)) ||
           info.DeletePending;
}

/// How many names a run tries for a temporary file whose lock another
/// run's clean-up keeps taking first.
constexpr int MAX_TEMPORARY_ATTEMPTS = 100;

}  // namespace

namespace detail {

DirectoryHandle::~DirectoryHandle() {
    if (handle_ != NO_HANDLE) ::CloseHandle(handle_of(handle_));
}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ != NO_HANDLE) ::CloseHandle(handle_of(handle_));
        handle_ = other.handle_;
        other.handle_ = NO_HANDLE;
    }
    return *this;
}

DirectoryHandle open_root_directory(const std::filesystem::path& root) {
    const HANDLE h =
        ::CreateFileW(root.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(h, &info) ||
            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ::CloseHandle(h);
            fail(ERROR_DIRECTORY, root);
        }
        return DirectoryHandle(handle_value(h));
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
    fail(code, root);
}

DirectoryHandle open_directory_in(const DirectoryHandle& parent, const std::string& name,
                                  bool create, const std::filesystem::path& shown) {
    HANDLE h;
    const NTSTATUS status =
        create_at(handle_of(parent.get()), wide(name),
                  FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES, FILE_ATTRIBUTE_NORMAL,
                  create ? FILE_OPEN_IF : FILE_OPEN, FILE_DIRECTORY_FILE, h);
    if (status == NAME_NOT_FOUND && !create) return {};
    if (status < 0) fail_status(status, shown);
    if (is_reparse_point(h)) {
        ::CloseHandle(h);
        throw Core::OSError(
            Core::Platform::path_text(shown) + " is a symbolic link; it is not followed", ELOOP,
            Core::Platform::path_text(shown));
    }
    return DirectoryHandle(handle_value(h));
}

std::optional<Handle> open_regular_file_in(const DirectoryHandle& dir, const std::string& name,
                                           std::int64_t& size) {
    HANDLE h;
    if (create_at(handle_of(dir.get()), wide(name), GENERIC_READ, FILE_ATTRIBUTE_NORMAL, FILE_OPEN,
                  FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, h) < 0) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        ::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return std::nullopt;
    }
    size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                     info.nFileSizeLow);
    return handle_value(h);
}

std::size_t read_file(Handle file, std::span<std::byte> buffer,
                      const std::filesystem::path& shown) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    if (!::ReadFile(handle_of(file), buffer.data(), chunk, &n, nullptr))
        fail(::GetLastError(), shown);
    return n;
}

void close_file(Handle file) noexcept { ::CloseHandle(handle_of(file)); }

unsigned long current_process_id() noexcept { return ::GetCurrentProcessId(); }

void remove_stale_temporary_files(const DirectoryHandle& dir) noexcept {
    std::vector<std::byte> buffer(64 * 1024);
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (::GetFileInformationByHandleEx(handle_of(dir.get()), kind, buffer.data(),
                                          static_cast<DWORD>(buffer.size()))) {
        kind = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            FILE_ID_BOTH_DIR_INFO entry;
            std::memcpy(&entry, buffer.data() + at, offsetof(FILE_ID_BOTH_DIR_INFO, FileName));
            const auto* name_start = reinterpret_cast<const wchar_t*>(
                buffer.data() + at + offsetof(FILE_ID_BOTH_DIR_INFO, FileName));
            const std::wstring name(name_start, entry.FileNameLength / sizeof(wchar_t));
            // Temporary names are ASCII: a name that is not cannot match.
            HANDLE h;
            if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; }) &&
                is_temporary_file_name(std::string(name.begin(), name.end())) &&
                create_at(handle_of(dir.get()), name, GENERIC_READ | DELETE, FILE_ATTRIBUTE_NORMAL,
                          FILE_OPEN, FILE_NON_DIRECTORY_FILE, h) >= 0) {
                // Deleted as the handle closes, which drops the lock: a run
                // that took the lock in between sees the file as deleted.
                if (lock_temporary(h) == Lock::Taken) delete_on_close(h);
                ::CloseHandle(h);
            }
            if (entry.NextEntryOffset == 0) break;
            at += entry.NextEntryOffset;
        }
    }
}

// A rename is journaled by the file system itself (NTFS); flushing a whole
// volume needs an administrator.
void sync_file_system(const DirectoryHandle&, const std::filesystem::path&) {}

}  // namespace detail

// The permission bits have no counterpart here.
void OutputFile::open_temporary(unsigned) {
    for (int attempt = 0; attempt < MAX_TEMPORARY_ATTEMPTS;) {
        temporary_name_ = detail::temporary_file_name();
        HANDLE h;
        const NTSTATUS status =
            create_at(handle_of(dir_->get()), wide(temporary_name_),
                      GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                      FILE_ATTRIBUTE_NORMAL, FILE_CREATE, FILE_NON_DIRECTORY_FILE, h);
        if (status == NAME_COLLISION) continue;
        if (status < 0) {
            temporary_name_.clear();
            fail_status(status, final_);
        }
        // Without locks in the file system no clean-up can take one either,
        // and none removes the file.
        const Lock lock = lock_temporary(h);
        if (lock == Lock::Unsupported || (lock == Lock::Taken && !delete_pending(h))) {
            handle_ = handle_value(h);
            return;
        }
        // Another run's clean-up came between creation and lock, and
        // deletes the file: another name.
        ::CloseHandle(h);
        ++attempt;
    }
    temporary_name_.clear();
    throw Core::OSError::from_errno(EAGAIN, Core::Platform::path_text(final_));
}

void OutputFile::write(std::span<const std::byte> data) {
    const HANDLE h = handle_of(handle_);
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(h, data.data(), chunk, &written, nullptr)) fail(::GetLastError(), final_);
        data = data.subspan(written);
    }
}

void OutputFile::set_modification_time(std::int64_t mtime_ns) {
    // FILETIME counts 100 ns intervals since 1601-01-01.
    constexpr std::int64_t EPOCH_1601 = 116'444'736'000'000'000;
    std::int64_t ticks = mtime_ns / 100;
    if (mtime_ns % 100 < 0) --ticks;
    ticks += EPOCH_1601;
    if (ticks < 0)
        throw Core::OSError::from_errno(EINVAL, Core::Platform::path_text(temporary_path()));
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xffffffffu);
    time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    if (!::SetFileTime(handle_of(handle_), nullptr, nullptr, &time))
        fail(::GetLastError(), temporary_path());
}

void OutputFile::flush_data() {
    if (!::FlushFileBuffers(handle_of(handle_))) fail(::GetLastError(), final_);
}

void OutputFile::put_in_place() {
    const HANDLE h = handle_of(handle_);
    // Renamed relative to the handle of the directory it was made in, as it
    // was opened: a link under the final name is replaced itself. (A plain
    // name without a root directory would do the same on Windows, but Wine
    // takes it relative to the current directory.)
    const std::wstring name = wide(final_name_);
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = handle_of(dir_->get());
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = NtSetInformationFile(h, &io, rename, static_cast<ULONG>(buffer.size()),
                                                 FileRenameInformation);
    if (status < 0) fail_status(status, temporary_path());
    handle_ = detail::NO_HANDLE;
    temporary_name_.clear();
    if (!::CloseHandle(h)) fail(::GetLastError(), final_);
}

void OutputFile::discard() noexcept {
    if (handle_ != detail::NO_HANDLE) {
        const HANDLE h = handle_of(handle_);
        if (!temporary_name_.empty()) delete_on_close(h);
        ::CloseHandle(h);
        handle_ = detail::NO_HANDLE;
    }
    temporary_name_.clear();
}

}  // namespace zazodeverovev::impl
