#pragma once
// The system's half of the destination tree and of `OutputFile`. Below the
// root every operation is made relative to an open directory, one name at a
// time, and never follows a link: a directory that another user swaps for a
// link while the program runs cannot lead it outside the root.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zazodeverovev::impl::detail {

/// A handle of the system: a file descriptor, or a Windows HANDLE.
using Handle = std::intptr_t;
inline constexpr Handle NO_HANDLE = -1;

/// An open directory; closed when destroyed.
class DirectoryHandle {
  public:
    DirectoryHandle() noexcept = default;
    explicit DirectoryHandle(Handle handle) noexcept : handle_(handle) {}
    ~DirectoryHandle();
    DirectoryHandle(DirectoryHandle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = NO_HANDLE;
    }
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != NO_HANDLE; }

  private:
    Handle handle_ = NO_HANDLE;
};

/// Opens the directory `root` by its path (links on the way to it are the
/// caller's choice and followed); an empty handle when it is missing. Fails
/// with OSError naming it.
DirectoryHandle open_root_directory(const std::filesystem::path& root);

/// Opens the directory `name` (one component) in `parent` without following
/// a link; when it is missing, makes it when `create`, else gives an empty
/// handle. Fails with OSError naming `shown`: "{shown} is a symbolic link; it
/// is not followed" (ELOOP) for a link, ENOTDIR for anything else that is
/// not a directory.
DirectoryHandle open_directory_in(const DirectoryHandle& parent, const std::string& name,
                                  bool create, const std::filesystem::path& shown);

/// Opens the file `name` in `dir` for reading without following a link
/// (and without waiting on a named pipe); absent when it is missing, a
/// link, not a regular file or not readable. `size` receives its size.
std::optional<Handle> open_regular_file_in(const DirectoryHandle& dir, const std::string& name,
                                           std::int64_t& size);
/// Reads up to `buffer.size()` bytes; 0 at the end. Fails with OSError
/// naming `shown`.
std::size_t read_file(Handle file, std::span<std::byte> buffer, const std::filesystem::path& shown);
/// Closes a file opened for reading.
void close_file(Handle file) noexcept;

/// The identifier of the running process.
unsigned long current_process_id() noexcept;

/// A name for a new temporary file: ".vvz-{process id}-{counter}.tmp",
/// unique in the process and, as files are made only when the name is
/// free, among the runs that share a directory.
std::string temporary_file_name();
/// Whether `name` has the form above.
bool is_temporary_file_name(std::string_view name);

/// Removes the temporary files in `dir` whose lock it can take: what runs
/// left when they were killed (the system dropped their locks), never a
/// file that a run still writes, whatever its process number. Only names
/// of the form above are touched; failures are ignored.
void remove_stale_temporary_files(const DirectoryHandle& dir) noexcept;

/// Makes the names given to files in the file system of `dir` durable on
/// disk (their data is flushed before they are named). Fails with
/// FlushError naming `shown`.
void sync_file_system(const DirectoryHandle& dir, const std::filesystem::path& shown);

}  // namespace zazodeverovev::impl::detail
