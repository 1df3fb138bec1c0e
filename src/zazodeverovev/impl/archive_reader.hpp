#pragma once
/// `ArchiveReader`: one archive file opened for reading with libarchive,
/// member by member.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/error.hpp"
#include "zazodeverovev/impl/xz_stream.hpp"

struct archive;
struct archive_entry;

namespace zazodeverovev::impl {

/// An archive that cannot be read: not of the expected format, corrupt or
/// truncated.
CORE_DECLARE_ERROR(ArchiveError, Core::Error);

class ArchiveReader {
  public:
    /// The formats that a reader accepts.
    enum class Format {
        TarXz,     ///< a tar archive compressed with xz, decoded by `XzStream`
        SevenZip,  ///< a 7z archive
    };

    /// Opens the file and checks the format on its first bytes. Fails with
    /// OSError when the file cannot be opened and with ArchiveError when it
    /// is not a regular file (a named pipe...) or not an archive of the
    /// format.
    ArchiveReader(const std::filesystem::path& file, Format format);
    /// Opens a tar+xz archive to read only the members whose headers and
    /// data lie in `ranges` of the decoded tar stream (see `XzStream`), as
    /// if they were the whole archive. Fails as the constructor above, and
    /// with ArchiveError when the ranges cannot be found in the xz index or
    /// take more than `max_decoded` bytes to decode.
    ArchiveReader(const std::filesystem::path& file, std::vector<XzStream::Range> ranges,
                  std::uint64_t max_decoded);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    /// The next member's header, or null after the last one; the data of
    /// the member before is skipped. Fails with ArchiveError.
    archive_entry* next();
    /// The next block of the current member's data and its offset in the
    /// member (blocks may leave holes: zeros); false after the last block.
    /// Fails with ArchiveError, also for data that the archive's checksums
    /// find damaged.
    bool read_block(std::span<const std::byte>& block, std::int64_t& offset);

    /// Whether the archive can no longer be read after a failure.
    bool broken() const noexcept { return broken_; }
    archive* handle() const noexcept { return archive_; }
    const std::filesystem::path& file() const noexcept { return file_; }
    /// The bytes of a tar+xz archive's decoded tar stream, from the xz
    /// index; 0 when unknown and for other formats.
    std::uint64_t decoded_size() const noexcept;

    /// The member's name as stored (UTF-8 when the archive says so).
    static std::string member_name(archive_entry* entry);

    /// The decoded tar stream of a tar+xz archive, which the tar reader reads.
    struct Decoded;

  private:
    /// Opens the archive with libarchive once `decoded_` is set for a tar+xz
    /// archive.
    void open(Format format);
    /// The ArchiveError for the reader's last failure while `doing`.
    [[noreturn]] void fail(std::string_view doing, int status);

    std::unique_ptr<Decoded> decoded_;
    archive* archive_;
    std::filesystem::path file_;
    bool broken_ = false;
};

/// Makes the C library's character set UTF-8 for the process ("C.UTF-8",
/// or ".UTF-8" where that is the name), as libarchive converts member names
/// through it: without it, names outside ASCII come out of 7z archives
/// mangled and make the writer crash. Gives whether it succeeded.
bool use_utf8_character_set() noexcept;

/// Opens `file` with the reader's settings (the platform's way of naming
/// files); gives libarchive's status.
int open_archive_file(archive* a, const std::filesystem::path& file, std::size_t block_size);

}  // namespace zazodeverovev::impl
