#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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

/// The outcome of trying to lock a temporary file.
enum class Lock {
    Taken,
    Held,         ///< another open file holds it
    Unsupported,  ///< the file system keeps no locks
};

/// Takes the exclusive lock of the temporary file `fd` without waiting.
/// (On NFS the system emulates it with a lock of the whole file, which
/// needs the file open for writing.)
Lock lock_temporary(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Lock::Taken;
    return errno == EWOULDBLOCK ? Lock::Held : Lock::Unsupported;
}

/// Whether `name` in `dir` is still the file open as `fd`: another run's
/// clean-up may have removed it between its creation and its lock.
bool still_named(int dir, const char* name, int fd) {
    struct stat open_file {
    }, named{};
    return ::fstat(fd, &open_file) == 0 && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

/// How many names a run tries for a temporary file whose lock another
/// run's clean-up keeps taking first.
constexpr int MAX_TEMPORARY_ATTEMPTS = 100;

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

void remove_stale_temporary_files(const DirectoryHandle& dir) noexcept {
    const int parent = fd_of(dir.get());
    // The listing gets a descriptor of its own; the directory stays open.
    const int fd = open_at(parent, ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_temporary_file_name(entry->d_name)) continue;
        // The lock is the run's own: its own open file, even in this
        // process, never lets another open file take it.
        const int file =
            open_at(parent, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (file < 0) continue;
        struct stat st {};
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && lock_temporary(file) == Lock::Taken &&
            still_named(parent, entry->d_name, file)) {
            ::unlinkat(parent, entry->d_name, 0);
        }
        ::close(file);
    }
    ::closedir(listing);
}

void sync_file_system(const DirectoryHandle& dir, const std::filesystem::path& shown) {
#ifdef __linux__
    if (::syncfs(fd_of(dir.get())) != 0) {
        const Core::OSError e = Core::OSError::from_errno(errno, shown.string());
        throw FlushError(e.message(), e.error_number(), e.filename());
    }
#else
    (void)dir;
    (void)shown;
    ::sync();
#endif
}

}  // namespace detail

void OutputFile::open_temporary(unsigned mode) {
    const int dir = fd_of(dir_->get());
    for (int attempt = 0; attempt < MAX_TEMPORARY_ATTEMPTS;) {
        temporary_name_ = detail::temporary_file_name();
        const int fd =
            open_at(dir, temporary_name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                    static_cast<mode_t>(mode & 0777));
        if (fd < 0) {
            if (errno == EEXIST) continue;
            const int error = errno;
            temporary_name_.clear();
            fail(error, final_);
        }
        // Without locks in the file system no clean-up can take one either,
        // and none removes the file.
        const Lock lock = lock_temporary(fd);
        if (lock == Lock::Unsupported ||
            (lock == Lock::Taken && still_named(dir, temporary_name_.c_str(), fd))) {
            handle_ = fd;
            return;
        }
        // Another run's clean-up came between creation and lock, and
        // removes the file: another name.
        ::close(fd);
        ++attempt;
    }
    temporary_name_.clear();
    fail(EAGAIN, final_);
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

// The times too, not the data alone: a file in place with its data but
// not its time would never be put right, as times are not compared.
void OutputFile::flush_data() {
    int result;
    do {
        result = ::fsync(fd_of(handle_));
    } while (result != 0 && errno == EINTR);
    if (result != 0) fail(errno, final_);
}

void OutputFile::put_in_place() {
    // A link under the final name is replaced itself, not followed.
    if (::renameat(fd_of(dir_->get()), temporary_name_.c_str(), fd_of(dir_->get()),
                   final_name_.c_str()) != 0) {
        fail(errno, temporary_path());
    }
    temporary_name_.clear();
    // Closed only now, which drops the lock: the temporary name is gone.
    // The data is on disk already, so closing has nothing left to report.
    ::close(fd_of(std::exchange(handle_, detail::NO_HANDLE)));
}

void OutputFile::discard() noexcept {
    // Removed while still locked: once the lock is dropped the name could
    // be another run's.
    if (!temporary_name_.empty()) {
        ::unlinkat(fd_of(dir_->get()), temporary_name_.c_str(), 0);
        temporary_name_.clear();
    }
    if (handle_ != detail::NO_HANDLE) {
        ::close(fd_of(handle_));
        handle_ = detail::NO_HANDLE;
    }
}

}  // namespace zazodeverovev::impl
