#pragma once
/// `Destination`: the destination directory of one pass over the files,
/// reached only through open directories. The root is opened once; each
/// directory below it is opened one component at a time, made when missing
/// for writing, and a symbolic link or anything else that is not a
/// directory is refused at every step, so that nothing outside the root is
/// looked at or changed, even when another user swaps a directory for a
/// link while the pass runs.
///
///     Destination dest(dest_dir);
///     dest.is_in_place(RelPath("bin/tool.exe"), info);  // false for a link
///     OutputFile out(dest, RelPath("bin/tool.exe"));     // see output_file.hpp
///     dest.start_sync().wait();                         // names durable on disk

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Core/FileTools/rel_path.hpp"
#include "zazodeverovev/impl/file_info.hpp"
#include "zazodeverovev/impl/output_file_platform.hpp"
#include "zazodeverovev/impl/pending_sync.hpp"

namespace zazodeverovev::impl {

class Destination {
  public:
    /// The destination `root`; nothing is opened yet.
    explicit Destination(std::filesystem::path root);

    const std::filesystem::path& root() const noexcept { return root_; }

    /// The directory `rel` (inside the root) opened for writing into it: the
    /// root (with its parents) and every missing directory below it made.
    /// The first time a pass writes into a directory, the program's
    /// temporary files that killed runs left there are removed. Fails with
    /// ValueError for a path that climbs out of the root and with OSError
    /// naming the component that is a link or not a directory.
    std::shared_ptr<const detail::DirectoryHandle> directory(const Core::FileTools::RelPath& rel);

    /// Whether the file `rel` is in place: reached without a link on the
    /// way, itself a regular file and not a link, of the expected size and,
    /// checked only when the size matches, digest. A path that climbs out
    /// of the root is never in place; nothing is made.
    bool is_in_place(const Core::FileTools::RelPath& rel, const FileInfo& expected);
    /// The same, reading the file into `buffer` (not empty).
    bool is_in_place(const Core::FileTools::RelPath& rel, const FileInfo& expected,
                     std::span<std::byte> buffer);

    /// Starts making the names of the files put in place below the root
    /// durable on disk (their data is, before they get their names), in a
    /// thread of its own; nothing when nothing was opened for writing. Its
    /// `wait` fails with FlushError.
    PendingSync start_sync();

  private:
    /// The directory `rel` (already inside the root), made when `create`;
    /// null when it is missing and not to be made.
    std::shared_ptr<const detail::DirectoryHandle> open(const Core::FileTools::RelPath& rel,
                                                        bool create);

    std::filesystem::path root_;
    std::shared_ptr<const detail::DirectoryHandle> root_handle_;
    // The directories on the way to the last one opened, from the one below
    // the root down, each with its name: files come grouped by directory, so
    // the next file's directory shares most of the way.
    std::vector<std::pair<std::string, std::shared_ptr<const detail::DirectoryHandle>>> way_;
    // The directories already cleared of stale temporary files.
    std::unordered_set<std::string> cleared_;
};

}  // namespace zazodeverovev::impl
