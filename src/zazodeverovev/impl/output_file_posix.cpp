#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "Core/error.hpp"
#include "zazodeverovev/impl/output_file.hpp"
#include "zazodeverovev/impl/output_file_platform.hpp"

namespace zazodeverovev::impl {

namespace {

[[noreturn]] void fail(int error_number, const std::filesystem::path& path) {
    throw Core::OSError::from_errno(error_number, path.string());
}

int fd_of(detail::Handle handle) { return static_cast<int>(handle); }

/// `openat` that goes on after interrupted calls.
int open_at(int dir, const char* name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

namespace detail {

DirectoryHandle::~DirectoryHandle() {
    if (handle_ != NO_HANDLE) ::close(fd_of(handle_));
}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ != NO_HANDLE) ::close(fd_of(handle_));
        handle_ = other.handle_;
        other.handle_ = NO_HANDLE;
    }
    return *this;
}

DirectoryHandle open_root_directory(const std::filesystem::path& root) {
    const int fd = open_at(AT_FDCWD, root.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) return DirectoryHandle(fd);
    if (errno == ENOENT) return {};
    fail(errno, root);
}

DirectoryHandle open_directory_in(const DirectoryHandle& parent, const std::string& name,
                                  bool create, const std::filesystem::path& shown) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd =
            open_at(fd_of(parent.get()), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (fd >= 0) return DirectoryHandle(fd);
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR) {
            // Either error may come for a link (Linux gives ENOTDIR).
            struct stat st {};
            if (::fstatat(fd_of(parent.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode)) {
                throw Core::OSError(shown.string() + " is a symbolic link; it is not followed",
                                    ELOOP, shown.string());
            }
            fail(ENOTDIR, shown);
        }
        if (error != ENOENT) fail(error, shown);
        if (!create) return {};
        if (::mkdirat(fd_of(parent.get()), name.c_str(), 0777) != 0 && errno != EEXIST)
            fail(errno, shown);
    }
    fail(ENOENT, shown);
}

std::optional<Handle> open_regular_file_in(const DirectoryHandle& dir, const std::string& name,
                                           std::int64_t& size) {
    const int fd = open_at(fd_of(dir.get()), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    size = static_cast<std::int64_t>(st.st_size);
    return fd;
}

std::size_t read_file(Handle file, std::span<std::byte> buffer,
                      const std::filesystem::path& shown) {
    for (;;) {
        const ssize_t n = ::read(fd_of(file), buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) fail(errno, shown);
    }
}

void close_file(Handle file) noexcept { ::close(fd_of(file)); }

unsigned long current_process_id() noexcept { return static_cast<unsigned long>(::getpid()); }

bool process_is_running(unsigned long pid) noexcept {
    if (pid == 0 || pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max()))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

void remove_stale_temporary_files(const DirectoryHandle& dir) noexcept {
    // The listing gets a descriptor of its own; the directory stays open.
    const int fd = open_at(fd_of(dir.get()), ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    const unsigned long self = current_process_id();
    while (const dirent* entry = ::readdir(listing)) {
        const auto owner = temporary_file_owner(entry->d_name);
        if (owner && *owner != self && !process_is_running(*owner)) {
            ::unlinkat(fd_of(dir.get()), entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

void sync_file_system(const DirectoryHandle& dir, const std::filesystem::path& shown) {
#ifdef __linux__
    if (::syncfs(fd_of(dir.get())) != 0) fail(errno, shown);
#else
    (void)dir;
    (void)shown;
    ::sync();
#endif
}

}  // namespace detail

void OutputFile::open_temporary(unsigned mode) {
    for (;;) {
        temporary_name_ = detail::temporary_file_name();
        const int fd =
            open_at(fd_of(dir_->get()), temporary_name_.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, static_cast<mode_t>(mode & 0777));
        if (fd >= 0) {
            handle_ = fd;
            return;
        }
        if (errno != EEXIST) {
            const int error = errno;
            temporary_name_.clear();
            fail(error, final_);
        }
    }
}

void OutputFile::write(std::span<const std::byte> data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd_of(handle_), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, final_);
        }
        data = data.subspan(static_cast<std::size_t>(n));
    }
}

void OutputFile::set_modification_time(std::int64_t mtime_ns) {
    // Floor division, so that times before 1970 keep a nanosecond part in range.
    std::int64_t seconds = mtime_ns / 1'000'000'000;
    std::int64_t rest = mtime_ns % 1'000'000'000;
    if (rest < 0) {
        rest += 1'000'000'000;
        --seconds;
    }
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(rest);
    if (::futimens(fd_of(handle_), times) != 0) fail(errno, temporary_path());
}

// The data reaches the disk with one flush of the whole file system at the
// end of the pass (`Destination::sync`), far cheaper than one per file.
void OutputFile::put_in_place() {
    const int fd = fd_of(handle_);
    handle_ = detail::NO_HANDLE;
    if (::close(fd) != 0) fail(errno, temporary_path());
    // A link under the final name is replaced itself, not followed.
    if (::renameat(fd_of(dir_->get()), temporary_name_.c_str(), fd_of(dir_->get()),
                   final_name_.c_str()) != 0) {
        fail(errno, temporary_path());
    }
}

void OutputFile::discard() noexcept {
    if (handle_ != detail::NO_HANDLE) {
        ::close(fd_of(handle_));
        handle_ = detail::NO_HANDLE;
    }
    if (!temporary_name_.empty()) {
        ::unlinkat(fd_of(dir_->get()), temporary_name_.c_str(), 0);
        temporary_name_.clear();
    }
}

}  // namespace zazodeverovev::impl
