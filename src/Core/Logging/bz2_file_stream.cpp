/*
 * Compresses text into a file through two layers: libbz2 writes its blocks to a stdio handle,
 * which passes them to the system. The constructor opens both, and `close` ends them in reverse
 * order, since ending the bzip2 stream still writes to the handle. Null pointers in `file_` mark a
 * closed stream, and `failed` carries a write error on to `close`.
 */
#include "Core/Logging/bz2_file_stream.hpp"

#include <bzlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "Core/Logging/log_files.hpp"
#include "Core/Logging/platform.hpp"
#include "Core/error.hpp"

namespace Core::Logging {

namespace {

constexpr int compression_level = 9;

/// The failure that libbz2 reports with `bz_error` for the file.
[[noreturn]] void fail(int bz_error, int saved_errno, const std::string& filename) {
    // The system's reason is used only for an I/O error with a saved errno; other cases give the
    // libbz2 number.
    if (bz_error == BZ_IO_ERROR && saved_errno != 0)
        throw OSError::from_errno(saved_errno, filename);
    throw OSError("bzip2 compression failed (libbz2 error " + std::to_string(bz_error) +
                      "): " + repr(filename),
                  0, filename);
}

}  // namespace

struct Bz2FileStream::File {
    std::FILE* handle = nullptr;
    BZFILE* bz = nullptr;
    /// After a failure the stream is abandoned when closed.
    bool failed = false;
};

Bz2FileStream::Bz2FileStream(std::string filename, std::string_view mode)
    : filename_(std::move(filename)), file_(std::make_unique<File>()) {
    file_->handle = detail::open_file(filename_, detail::stdio_write_mode(mode).c_str());
    if (!file_->handle) throw OSError::from_errno(errno, filename_);
    int bz_error = BZ_OK;
    file_->bz = BZ2_bzWriteOpen(&bz_error, file_->handle, compression_level, 0, 0);
    if (bz_error != BZ_OK) {
        // The destructor does not run for a constructor that throws, so the handle must be closed
        // here.
        std::fclose(file_->handle);
        file_->handle = nullptr;
        fail(bz_error, 0, filename_);
    }
}

Bz2FileStream::~Bz2FileStream() {
    try {
        close();
    } catch (...) {
        // A destructor has nobody to tell; `close` reports to those who ask.
    }
}

void Bz2FileStream::write(std::string_view text) {
    if (!file_->bz) throw ValueError("I/O operation on closed file.");
    while (!text.empty()) {
        // libbz2 counts in int.
        int chunk = text.size() > INT_MAX ? INT_MAX : static_cast<int>(text.size());
        int bz_error = BZ_OK;
        // Cleared so that an errno left by an earlier call is not taken for the cause.
        errno = 0;
        BZ2_bzWrite(&bz_error, file_->bz, const_cast<char*>(text.data()), chunk);
        if (bz_error != BZ_OK) {
            file_->failed = true;
            fail(bz_error, errno, filename_);
        }
        text.remove_prefix(static_cast<std::size_t>(chunk));
    }
}

void Bz2FileStream::flush() {
    if (file_->handle && std::fflush(file_->handle) != 0)
        throw OSError::from_errno(errno, filename_);
}

void Bz2FileStream::close() {
    if (!file_->handle) return;
    int bz_error = BZ_OK;
    errno = 0;
    // A nonzero third argument abandons the stream: after a failed write nothing more is
    // compressed or written.
    BZ2_bzWriteClose64(&bz_error, file_->bz, file_->failed ? 1 : 0, nullptr, nullptr, nullptr,
                       nullptr);
    int close_errno = errno;
    int closed = std::fclose(file_->handle);
    if (closed != 0 && close_errno == 0) close_errno = errno;
    // Cleared before the throws below, so a second call, such as the destructor's, returns at
    // once.
    file_->bz = nullptr;
    file_->handle = nullptr;
    if (bz_error != BZ_OK && !file_->failed) fail(bz_error, close_errno, filename_);
    if (closed != 0) throw OSError::from_errno(close_errno, filename_);
}

}  // namespace Core::Logging
