#pragma once
/// `ArchiveWriter`: writes the archive of shipped files that `extract`
/// reads: a tar archive compressed with xz in independent blocks by several
/// threads, or a 7z archive.

#include <filesystem>
#include <memory>

#include "Core/FileTools/rel_path.hpp"
#include "Core/structuring/datetime.hpp"
#include "zazodeverovev/impl/file_info.hpp"
#include "zazodeverovev/impl/member_index.hpp"

struct archive;

namespace tools::pack {

class ArchiveWriter {
  public:
    enum class Format {
        TarXz,     ///< tar (POSIX pax), xz in blocks that start at members
        SevenZip,  ///< 7z with LZMA2
    };

    /// The most uncompressed bytes per xz block: the blocks are compressed
    /// in parallel and can be decompressed independently; a member larger
    /// than this spans several.
    static constexpr std::size_t XZ_BLOCK_SIZE = 2u << 20;
    /// A member that starts when the current block holds at least this many
    /// bytes starts a new block; smaller members share blocks. An update
    /// then decodes a changed member from the start of its own block.
    static constexpr std::size_t MEMBER_BLOCK_TARGET = 1u << 20;

    /// Creates (replaces) the archive file. `x86_code`: tar+xz blocks go
    /// through xz's x86 branch filter first, which makes x86 machine code
    /// (executables, DLLs) smaller and faster to decode, and other data
    /// slightly slower to decode. Fails with OSError.
    ArchiveWriter(const std::filesystem::path& file, Format format, bool x86_code = false);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    /// Adds the regular file `source` as the member `name` with its
    /// modification time and permission bits, and gives its information as
    /// the manifest records it: the size and digest of the bytes written, the
    /// modification time in `zone`. Fails with OSError for a file that
    /// cannot be read, and with ValueError for a name outside ASCII when the
    /// process's character set is not UTF-8 (libarchive converts names
    /// through it).
    zazodeverovev::impl::FileInfo add_file(const std::filesystem::path& source,
                                           const Core::FileTools::RelPath& name,
                                           const Core::structuring::TimeZone& zone);

    /// Writes the end of the archive and closes it. Fails with OSError.
    void close();

    /// Where each member starts in the tar stream (tar+xz, after `close`).
    const zazodeverovev::impl::MemberIndex& member_index() const noexcept { return index_; }

    /// Where the compressed bytes go.
    class Sink;

  private:
    [[noreturn]] void fail(const char* doing);

    struct Free {
        void operator()(archive* a) const noexcept;
    };

    // The archive goes first: freeing it writes what is left into the sink.
    std::unique_ptr<Sink> sink_;
    std::unique_ptr<archive, Free> archive_;
    std::filesystem::path file_;
    zazodeverovev::impl::MemberIndex index_;
};

}  // namespace tools::pack
