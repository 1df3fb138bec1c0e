#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Core/FileTools/file_time.hpp"
#include "Core/error.hpp"
#include "zazodeverovev/impl/output_file.hpp"

namespace zazodeverovev::impl {

namespace {

std::atomic<unsigned long> temporary_counter{0};

[[noreturn]] void fail(int error_number, const std::filesystem::path& path) {
    throw Core::OSError::from_errno(error_number, path.string());
}

/// Makes sure that `dir` is a directory of its own: made when missing,
/// refused when it is a symbolic link or something else.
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

}  // namespace

std::filesystem::path make_directories(const std::filesystem::path& root, const Core::FileTools::RelPath& rel) {
    const auto inside = contained_path(rel);
    if (!inside) throw Core::ValueError(Core::repr(rel.str()) + " lies outside the destination directory");
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) fail(ec.value(), root);
    std::filesystem::path dir = root;
    for (const std::string& part : inside->parts()) {
        dir /= part;
        ensure_real_directory(dir);
    }
    return dir;
}

OutputFile::OutputFile(const std::filesystem::path& root, const Core::FileTools::RelPath& rel, unsigned mode)
    : handle_(-1) {
    const auto inside = contained_path(rel);
    if (!inside) throw Core::ValueError(Core::repr(rel.str()) + " lies outside the destination directory");
    if (inside->empty()) throw Core::ValueError(Core::repr(rel.str()) + " names no file");
    const std::filesystem::path dir = make_directories(root, inside->parent());
    final_ = dir / inside->name();

    int fd;
    do {
        temporary_ = dir / (".vvz-" + std::to_string(::getpid()) + "-" + std::to_string(++temporary_counter) + ".tmp");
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

OutputFile::~OutputFile() { discard(); }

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

void OutputFile::commit(const std::optional<Core::DateTime>& mtime) {
    open_ = false;
    if (::close(static_cast<int>(handle_)) != 0) {
        const int error_number = errno;
        discard();
        fail(error_number, final_);
    }
    try {
        if (mtime) Core::FileTools::set_file_mtime(temporary_, *mtime);
    } catch (const Core::OSError& e) {
        discard();
        fail(e.error_number(), final_);
    } catch (...) {
        discard();
        throw;
    }
    if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
        const int error_number = errno;
        discard();
        fail(error_number, final_);
    }
    temporary_.clear();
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
