/*
 * Answers terminal queries and sends bytes on POSIX systems by turning a StdStream into its
 * descriptor number and calling isatty or write directly, with no buffer in between.
 */
#include <unistd.h>

#include <cerrno>

#include "Core/Platform/terminal.hpp"

namespace Core::Platform {

namespace {

int descriptor(StdStream stream) noexcept {
    switch (stream) {
        case StdStream::In:
            return STDIN_FILENO;
        case StdStream::Out:
            return STDOUT_FILENO;
        case StdStream::Err:
            return STDERR_FILENO;
    }
    return STDERR_FILENO;
}

}  // namespace

bool stream_is_terminal(StdStream stream) noexcept { return ::isatty(descriptor(stream)) == 1; }

bool write_std(StdStream stream, const char* data, unsigned long size) noexcept {
    int fd = descriptor(stream);
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal that interrupts write before anything is sent gives EINTR, so the same
            // bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<unsigned long>(n);
    }
    return true;
}

void flush_std(StdStream) noexcept {}

}  // namespace Core::Platform
