#include "zazodeverovev/impl/archive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <new>

#include "Core/Platform/path_text.hpp"

namespace zazodeverovev::impl {

namespace {

/// Bytes read from the file at a time.
constexpr std::size_t READ_BLOCK_SIZE = 131072;
/// Decoded bytes of a tar+xz archive handed to the tar reader at a time.
constexpr std::size_t DECODED_BLOCK_SIZE = 262144;
/// What the first read hands it: enough to recognise the format.
constexpr std::size_t OPENING_READ_SIZE = 4096;
/// Two empty 512-byte records end a tar archive.
constexpr std::size_t TAR_END_MARKER_SIZE = 1024;

std::string_view format_name(ArchiveReader::Format format) {
    return format == ArchiveReader::Format::TarXz ? "tar+xz" : "7z";
}

/// Error numbers that say the file itself cannot be read.
bool is_file_errno(int error_number) {
    return error_number == ENOENT || error_number == EACCES || error_number == EISDIR ||
           error_number == ENOTDIR || error_number == EPERM || error_number == ELOOP;
}

/// Opening a named pipe or a device would wait for a writer, or read
/// without end.
void refuse_special_file(const std::filesystem::path& file, ArchiveReader::Format format) {
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec);
    if (!ec && !std::filesystem::is_regular_file(kind) && !std::filesystem::is_directory(kind)) {
        throw ArchiveError("Cannot read " + std::string(format_name(format)) + " archive '" +
                           Core::Platform::path_text(file) + "': it is not a regular file");
    }
}

}  // namespace

struct ArchiveReader::Decoded {
    explicit Decoded(std::unique_ptr<XzStream> stream, bool parts = false)
        : xz(std::move(stream)), buffer(new std::byte[DECODED_BLOCK_SIZE]), end_marker_due(parts) {}

    /// The next decoded bytes; for parts of a tar stream, followed by the
    /// tar end-of-archive marker.
    std::size_t read() {
        // Opening reads only what the tar reader needs to recognise the
        // format, so that an archive opened for nothing decodes little.
        const std::size_t size = opened ? DECODED_BLOCK_SIZE : OPENING_READ_SIZE;
        opened = true;
        const std::size_t n = xz->read({buffer.get(), size});
        if (n > 0 || !end_marker_due) return n;
        end_marker_due = false;
        std::fill_n(buffer.get(), TAR_END_MARKER_SIZE, std::byte{0});
        return TAR_END_MARKER_SIZE;
    }

    std::unique_ptr<XzStream> xz;
    std::unique_ptr<std::byte[]> buffer;
    bool end_marker_due;
    bool opened = false;
};

namespace {

/// Hands libarchive the next decoded bytes of a tar+xz archive.
la_ssize_t read_decoded(archive* a, void* client, const void** buffer) {
    auto* decoded = static_cast<ArchiveReader::Decoded*>(client);
    try {
        *buffer = decoded->buffer.get();
        return static_cast<la_ssize_t>(decoded->read());
    } catch (const Core::OSError& e) {
        archive_set_error(a, e.error_number() ? e.error_number() : EIO, "%s", e.what());
    } catch (const std::exception& e) {
        archive_set_error(a, EILSEQ, "%s", e.what());  // not a file error
    }
    return ARCHIVE_FATAL;
}

}  // namespace

bool use_utf8_character_set() noexcept {
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr ||
           std::setlocale(LC_CTYPE, ".UTF-8") != nullptr;
}

ArchiveReader::ArchiveReader(const std::filesystem::path& file, Format format)
    : archive_(nullptr), file_(file) {
    refuse_special_file(file, format);
    // Fails with OSError when the file cannot be opened.
    if (format == Format::TarXz)
        decoded_ = std::make_unique<Decoded>(std::make_unique<XzStream>(file));
    open(format);
}

ArchiveReader::ArchiveReader(const std::filesystem::path& file, std::vector<XzStream::Range> ranges,
                             std::uint64_t max_decoded)
    : archive_(nullptr), file_(file) {
    refuse_special_file(file, Format::TarXz);
    try {
        decoded_ = std::make_unique<Decoded>(
            std::make_unique<XzStream>(file, std::move(ranges), max_decoded), true);
    } catch (const ArchiveError& e) {
        throw ArchiveError("Cannot read tar+xz archive '" + Core::Platform::path_text(file) +
                           "': " + e.what());
    }
    open(Format::TarXz);
}

void ArchiveReader::open(Format format) {
    archive_ = archive_read_new();
    if (!archive_) throw std::bad_alloc();
    int status;
    if (format == Format::TarXz) {
        archive_read_support_format_tar(archive_);
        status = archive_read_open(archive_, decoded_.get(), nullptr, read_decoded, nullptr);
    } else {
        archive_read_support_format_7zip(archive_);
        status = open_archive_file(archive_, file_, READ_BLOCK_SIZE);
    }
    if (status != ARCHIVE_OK) {
        const int error_number = archive_errno(archive_);
        const std::string message =
            archive_error_string(archive_) ? archive_error_string(archive_) : "";
        archive_read_free(archive_);
        archive_ = nullptr;
        if (is_file_errno(error_number))
            throw Core::OSError::from_errno(error_number, Core::Platform::path_text(file_));
        throw ArchiveError("Cannot read " + std::string(format_name(format)) + " archive '" +
                           Core::Platform::path_text(file_) + "': " + message);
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

std::uint64_t ArchiveReader::decoded_size() const noexcept {
    return decoded_ ? decoded_->xz->decoded_size() : 0;
}

std::string ArchiveReader::member_name(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    if (const char* name = archive_entry_pathname(entry)) return name;
    return {};
}

void ArchiveReader::fail(std::string_view doing, int status) {
    if (status == ARCHIVE_FATAL) broken_ = true;
    const char* message = archive_error_string(archive_);
    throw ArchiveError("Error " + std::string(doing) + " of '" + Core::Platform::path_text(file_) +
                       "': " + (message ? message : "unknown archive error"));
}

}  // namespace zazodeverovev::impl
