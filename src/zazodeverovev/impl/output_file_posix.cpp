#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Core/error.hpp"
#include "zazodeverovev/impl/output_file.hpp"
#include "zazodeverovev/impl/output_file_platform.hpp"

namespace zazodeverovev::impl {

namespace {

[[noreturn]] void fail(int error_number, const std::filesystem::path& path) {
    throw Core::OSError::from_errno(error_number, path.string());
}

}  // namespace

namespace detail {

void ensure_real_directory(const std::filesystem::path& dir) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat st;
        if (::lstat(dir.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                throw Core::OSError(dir.string() + " is a symbolic link; it is not followed", ELOOP, dir.string());
            }
            if (!S_ISDIR(st.st_mode)) fail(ENOTDIR, dir);
            return;
        }
        if (errno != ENOENT) fail(errno, dir);
        if (::mkdir(dir.c_str(), 0777) == 0) return;
        if (errno != EEXIST) fail(errno, dir);
    }
    fail(EEXIST, dir);
}

std::string temporary_file_name() {
    static std::atomic<unsigned long> counter{0};
    return ".vvz-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

}  // namespace detail

void OutputFile::open_temporary(const std::filesystem::path& dir, unsigned mode) {
    int fd;
    do {
        temporary_ = dir / detail::temporary_file_name();
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    static_cast<mode_t>(mode & 0777));
    } while (fd < 0 && (errno == EINTR || errno == EEXIST));
    if (fd < 0) {
        temporary_.clear();
        fail(errno, final_);
    }
    handle_ = fd;
    open_ = true;
}

void OutputFile::write(std::span<const std::byte> data) {
    const int fd = static_cast<int>(handle_);
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, final_);
        }
        data = data.subspan(static_cast<std::size_t>(n));
    }
}

void OutputFile::close_file() {
    open_ = false;
    if (::close(static_cast<int>(handle_)) != 0) fail(errno, final_);
}

void OutputFile::rename_into_place() {
    if (::rename(temporary_.c_str(), final_.c_str()) != 0) fail(errno, final_);
}

void OutputFile::discard() noexcept {
    if (open_) {
        ::close(static_cast<int>(handle_));
        open_ = false;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace zazodeverovev::impl
