#include "zazodeverovev/impl/archive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <clocale>
#include <new>

namespace zazodeverovev::impl {

namespace {

/// Bytes read from the file at a time.
constexpr std::size_t READ_BLOCK_SIZE = 131072;

std::string_view format_name(ArchiveReader::Format format) {
    return format == ArchiveReader::Format::TarXz ? "tar+xz" : "7z";
}

/// Error numbers that say the file itself cannot be read.
bool is_file_errno(int error_number) {
    return error_number == ENOENT || error_number == EACCES || error_number == EISDIR ||
           error_number == ENOTDIR || error_number == EPERM || error_number == ELOOP;
}

}  // namespace

bool use_utf8_character_set() noexcept {
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr ||
           std::setlocale(LC_CTYPE, ".UTF-8") != nullptr;
}

ArchiveReader::ArchiveReader(const std::filesystem::path& file, Format format)
    : archive_(archive_read_new()), file_(file) {
    if (!archive_) throw std::bad_alloc();
    // Opening a named pipe or a device would wait for a writer, or read
    // without end.
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec);
    if (!ec && !std::filesystem::is_regular_file(kind) && !std::filesystem::is_directory(kind)) {
        archive_read_free(archive_);
        throw ArchiveError("Cannot read " + std::string(format_name(format)) + " archive '" +
                           file.string() + "': it is not a regular file");
    }
    if (format == Format::TarXz) {
        archive_read_support_filter_xz(archive_);
        archive_read_support_format_tar(archive_);
    } else {
        archive_read_support_format_7zip(archive_);
    }
    const int status = open_archive_file(archive_, file, READ_BLOCK_SIZE);
    if (status != ARCHIVE_OK) {
        const int error_number = archive_errno(archive_);
        const std::string message =
            archive_error_string(archive_) ? archive_error_string(archive_) : "";
        archive_read_free(archive_);
        if (is_file_errno(error_number))
            throw Core::OSError::from_errno(error_number, file.string());
        throw ArchiveError("Cannot read " + std::string(format_name(format)) + " archive '" +
                           file.string() + "': " + message);
    }
}

ArchiveReader::~ArchiveReader() { archive_read_free(archive_); }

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
