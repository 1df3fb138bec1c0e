#pragma once
/// `TarXzArchive`: a tar archive compressed with xz, from which chosen
/// members are extracted in one pass.

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

#include "Core/FileTools/rel_path.hpp"
#include "zazodeverovev/impl/archive_reader.hpp"
#include "zazodeverovev/impl/file_info.hpp"
#include "zazodeverovev/impl/pending_sync.hpp"

namespace zazodeverovev::impl {

class TarXzArchive {
  public:
    /// What became of one wanted file: null when it was written and given
    /// its modification time, else the failure.
    using FileDone = std::function<void(const Core::FileTools::RelPath& rel_path,
                                        const FileInfo& info, const std::exception_ptr& error)>;

    /// Opens the archive (fails with OSError or ArchiveError).
    explicit TarXzArchive(const std::filesystem::path& file);

    /// Reads the archive once, from the start, writing each wanted file into
    /// `dest_dir` when the stream reaches its member and stopping as soon as
    /// every wanted file is done. A member matches a wanted relative path
    /// after normalisation ("./a//b" is "a/b"); the first match counts.
    /// Calls `done` once for every wanted file: in archive order for those
    /// the archive holds, then in the order of `wanted` for paths that climb
    /// out of `dest_dir`, members that are not regular files, members the
    /// archive lacks and, when the archive breaks, all that remain. Each
    /// file is written under a temporary name and renamed into place, with
    /// the modification time of `wanted`, only when it is complete, of the
    /// size and digest of `wanted` and durable on disk (see `CommitQueue`);
    /// a member larger than `wanted` says is refused before it grows beyond
    /// that size. Directories are reached without following links (see
    /// `Destination`). Gives the flush to disk of the names given, going on
    /// in the background: the files are durable once it has been waited
    /// for. Fails with FlushError when a file cannot be made durable (the
    /// files after it are not put in place). A console interrupt ends the
    /// pass with UserBreak: the files already told stay, the others are
    /// dropped.
    ///
    /// When a member index (see `MemberIndex`) lies beside the archive, it
    /// belongs to it, knows every wanted file and the wanted members make
    /// up a small part of the archive, only the xz blocks that hold them are
    /// decoded; what that pass does not find, or cannot read (an index
    /// that lies may cut a member's range short), is then read from the
    /// whole archive, once.
    PendingSync extract(const FileRefs& wanted, const std::filesystem::path& dest_dir,
                        const FileDone& done);

  private:
    /// A reader of just the blocks that hold `wanted`, or null.
    std::unique_ptr<ArchiveReader> partial_reader(const FileRefs& wanted);

    ArchiveReader reader_;
};

}  // namespace zazodeverovev::impl
