#include "zazodeverovev/impl/archive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <clocale>
#include <new>

#include "zazodeverovev/impl/xz_stream.hpp"

namespace zazodeverovev::impl {

namespace {

/// Bytes read from the file at a time.
constexpr std::size_t READ_BLOCK_SIZE = 131072;
/// Decoded bytes of a tar+xz archive handed to the tar reader at a time.
constexpr std::size_t DECODED_BLOCK_SIZE = 262144;

std::string_view format_name(ArchiveReader::Format format) {
    return format == ArchiveReader::Format::TarXz ? "tar+xz" : "7z";
}

/// Error numbers that say the file itself cannot be read.
bool is_file_errno(int error_number) {
    return error_number == ENOENT || error_number == EACCES || error_number == EISDIR ||
           error_number == ENOTDIR || error_number == EPERM || error_number == ELOOP;
}

}  // namespace

struct ArchiveReader::Decoded {
    explicit Decoded(const std::filesystem::path& file) : xz(file), buffer(new std::byte[DECODED_BLOCK_SIZE]) {}
    XzStream xz;
    std::unique_ptr<std::byte[]> buffer;
};

namespace {

/// Hands libarchive the next decoded bytes of a tar+xz archive.
la_ssize_t read_decoded(archive* a, void* client, const void** buffer) {
    auto* decoded = static_cast<ArchiveReader::Decoded*>(client);
    try {
        *buffer = decoded->buffer.get();
        return static_cast<la_ssize_t>(decoded->xz.read({decoded->buffer.get(), DECODED_BLOCK_SIZE}));
    } catch (const Core::OSError& e) {
        archive_set_error(a, e.error_number() ? e.error_number() : EIO, "%s", e.what());
    } catch (const std::exception& e) {
        archive_set_error(a, ARCHIVE_ERRNO_FILE_FORMAT, "%s", e.what());
    }
    return ARCHIVE_FATAL;
}

}  // namespace

bool use_utf8_character_set() noexcept {
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr ||
           std::setlocale(LC_CTYPE, ".UTF-8") != nullptr;
}

ArchiveReader::ArchiveReader(const std::filesystem::path& file, Format format) : archive_(nullptr), file_(file) {
    // Opening a named pipe or a device would wait for a writer, or read
    // without end.
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec);
    if (!ec && !std::filesystem::is_regular_file(kind) && !std::filesystem::is_directory(kind)) {
        throw ArchiveError("Cannot read " + std::string(format_name(format)) + " archive '" + file.string() +
                           "': it is not a regular file");
    }
    if (format == Format::TarXz) {
        // Fails with OSError when the file cannot be opened.
        decoded_ = std::make_unique<Decoded>(file);
    }
    archive_ = archive_read_new();
    if (!archive_) throw std::bad_alloc();
    int status;
    if (format == Format::TarXz) {
        archive_read_support_format_tar(archive_);
        status = archive_read_open(archive_, decoded_.get(), nullptr, read_decoded, nullptr);
    } else {
        archive_read_support_format_7zip(archive_);
        status = open_archive_file(archive_, file, READ_BLOCK_SIZE);
    }
    if (status != ARCHIVE_OK) {
        const int error_number = archive_errno(archive_);
        const std::string message = archive_error_string(archive_) ? archive_error_string(archive_) : "";
        archive_read_free(archive_);
        if (is_file_errno(error_number)) throw Core::OSError::from_errno(error_number, file.string());
        throw ArchiveError("Cannot read " + std::string(format_name(format)) + " archive '" + file.string() +
                           "': " + message);
    }
}

ArchiveReader::~ArchiveReader() {
    // The tar reader goes first: it reads from the decoder.
    archive_read_free(archive_);
}

archive_entry* ArchiveReader::next() {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(archive_, &entry);
    if (status == ARCHIVE_EOF) return nullptr;
    if (status < ARCHIVE_WARN) fail("reading the next member", status);
    return entry;
}

bool ArchiveReader::read_block(std::span<const std::byte>& block, std::int64_t& offset) {
    const void* data = nullptr;
    std::size_t size = 0;
    la_int64_t at = 0;
    const int status = archive_read_data_block(archive_, &data, &size, &at);
    if (status == ARCHIVE_EOF) return false;
    // Damaged data (a bad checksum) comes as a warning: never take it as data.
    if (status != ARCHIVE_OK) fail("reading member data", status);
    block = {static_cast<const std::byte*>(data), size};
    offset = at;
    return true;
}

std::string ArchiveReader::member_name(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    if (const char* name = archive_entry_pathname(entry)) return name;
    return {};
}

void ArchiveReader::fail(std::string_view doing, int status) {
    if (status == ARCHIVE_FATAL) broken_ = true;
    const char* message = archive_error_string(archive_);
    throw ArchiveError("Error " + std::string(doing) + " of '" + file_.string() +
                       "': " + (message ? message : "unknown archive error"));
}

}  // namespace zazodeverovev::impl
