#pragma once
/// `SevenZipArchive`: a 7z archive, extracted whole.

#include <exception>
#include <filesystem>
#include <functional>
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

    /// What failed for one member: the path it names (as stored when it
    /// names none below the destination) and the failure.
    using MemberFailed =
        std::function<void(const std::string& name, const std::exception_ptr& error)>;

    /// Extracts every member into `dest_dir` (made when missing), reporting
    /// to `callback`: directories are made, regular files written under a
    /// temporary name, made durable on disk and renamed into place, with the
    /// member's modification time. Nothing is written outside `dest_dir`. A
    /// member that cannot be extracted goes to `failed`, and the others are
    /// extracted all the same: absolute names, names that climb out with
    /// "..", links and other special members (refused with ArchiveError),
    /// a member that `expected` lists with a smaller size (refused before it
    /// grows beyond that size), damaged data, a file that cannot be written.
    /// Directories are reached without following links (see `Destination`).
    /// Fails with ArchiveError when the archive itself can no longer be
    /// read, and with FlushError when a file cannot be made durable. Gives
    /// the flush to disk of the names given, going on in the background:
    /// the files are durable once it has been waited for.
    PendingSync extract_all(const std::filesystem::path& dest_dir,
                            Core::sevenzip::ExtractCallback& callback, const FileInfos& expected,
                            const MemberFailed& failed);

  private:
    ArchiveReader reader_;
};

}  // namespace zazodeverovev::impl
