#pragma once
/// `SevenZipArchive`: a 7z archive, extracted whole.

#include <filesystem>
#include <string>
#include <vector>

#include "Core/sevenzip.hpp"
#include "zazodeverovev/impl/archive_reader.hpp"
#include "zazodeverovev/impl/file_info.hpp"
#include "zazodeverovev/impl/pending_sync.hpp"

namespace zazodeverovev::impl {

class SevenZipArchive {
  public:
    /// Opens the archive (fails with OSError or ArchiveError).
    explicit SevenZipArchive(const std::filesystem::path& file);

    /// The paths below the destination that the members name, in archive
    /// order, read from their headers alone (a fresh reader that decodes
    /// nothing); names that are absolute or empty are left out. Fails with
    /// OSError or ArchiveError.
    std::vector<std::string> member_paths() const;

    /// Extracts every member into `dest_dir` (made when missing), reporting
    /// to `callback`: directories are made, regular files written under a
    /// temporary name and renamed into place when complete, with the
    /// member's modification time. Nothing is written outside `dest_dir`:
    /// absolute names, names that climb out with "..", links and other
    /// special members fail with ArchiveError, as does a broken archive and
    /// a member that `expected` lists with a smaller size (refused before it
    /// grows beyond that size). Directories are reached without following
    /// links (see `Destination`). Gives the flush to disk of what was
    /// written, going on in the background: the files are durable once it
    /// has been waited for.
    PendingSync extract_all(const std::filesystem::path& dest_dir,
                            Core::sevenzip::ExtractCallback& callback,
                            const FileInfos& expected = {});

  private:
    ArchiveReader reader_;
};

}  // namespace zazodeverovev::impl
