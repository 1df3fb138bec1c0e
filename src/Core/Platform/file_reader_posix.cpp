/*
 * Owns one POSIX descriptor from constructor to destructor; reads go straight to the kernel, and
 * calls interrupted by a signal are repeated.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Core/Platform/file_reader.hpp"
#include "Core/error.hpp"

namespace Core::Platform {

FileReader::FileReader(const std::filesystem::path& filename)
    : handle_(-1), filename_(filename.string()) {
    int fd;
    do {
        fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw OSError::from_errno(errno, filename_);
    handle_ = fd;
}

FileReader::~FileReader() { ::close(static_cast<int>(handle_)); }

std::size_t FileReader::read(std::span<std::byte> buffer) {
    for (;;) {
        ssize_t n = ::read(static_cast<int>(handle_), buffer.data(), buffer.size());
        // May be fewer bytes than asked for, so a caller wanting more must call again; an empty
        // buffer also gives 0, like the end of the file.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw OSError::from_errno(errno, filename_);
    }
}

}  // namespace Core::Platform
