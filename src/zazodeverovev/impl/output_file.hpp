#pragma once
/// `OutputFile`: a regular file below the root of a `Destination`, written
/// under a temporary name in its own directory and put in place under its
/// final name only when complete, so that an interrupt or a failure never
/// leaves a half-written file under that name.
///
///     Destination dest(dest_dir);
///     OutputFile out(dest, RelPath("bin/tool.exe"), 0755);
///     out.write(bytes);          // as often as needed
///     out.commit(mtime);         // time set, renamed into place
///     // without commit, the destructor removes the temporary file
///
/// Nothing is created or changed outside the root: the directory is reached
/// through `Destination`, which refuses links at every step, and the
/// temporary file is made and renamed relative to that open directory. A
/// link under the final name is replaced, never followed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "Core/FileTools/rel_path.hpp"
#include "Core/value.hpp"
#include "zazodeverovev/impl/output_file_platform.hpp"

namespace zazodeverovev::impl {

class Destination;

/// The path below a root that `rel` names, with ".." resolved against the
/// components before it; absent when it climbs above the root.
std::optional<Core::FileTools::RelPath> contained_path(const Core::FileTools::RelPath& rel);

class OutputFile {
  public:
    /// Creates the temporary file for `rel` (which must stay inside the
    /// destination) with the permission bits `mode` (reduced by the
    /// process's file mode mask; ignored where the system has none); the
    /// missing directories are made. Fails with ValueError for a path that
    /// climbs out of the root or names no file and with OSError naming the
    /// path concerned.
    OutputFile(Destination& destination, const Core::FileTools::RelPath& rel, unsigned mode = 0644);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Appends bytes; fails with OSError naming the final path.
    void write(std::span<const std::byte> data);
    /// Gives the file the modification time `mtime` (when given), closes it
    /// and renames it to its final name, replacing a file or link there.
    /// Fails with OSError naming the final path, caused by the failure of
    /// the step concerned (which names the temporary file); the temporary
    /// file is then removed.
    void commit(const std::optional<Core::DateTime>& mtime);

    /// The final path.
    const std::filesystem::path& path() const noexcept { return final_; }

  private:
    // The system's half. Failures are OSError naming `temporary_path()`,
    // except for `write`, whose failures name the final path.
    /// Creates a new temporary file in `dir_` and opens it for writing.
    void open_temporary(unsigned mode);
    /// Sets the modification time of the open file.
    void set_modification_time(std::int64_t mtime_ns);
    /// Closes the file (flushed to disk first where the file system is not
    /// flushed as a whole afterwards) and renames it to the final name.
    void put_in_place();
    /// Closes the file if open and removes the temporary file if any.
    void discard() noexcept;

    /// The temporary file's path, for messages.
    std::filesystem::path temporary_path() const { return final_.parent_path() / temporary_name_; }

    std::shared_ptr<const detail::DirectoryHandle> dir_;
    std::filesystem::path final_;
    std::string final_name_;
    std::string temporary_name_;
    detail::Handle handle_ = detail::NO_HANDLE;
};

}  // namespace zazodeverovev::impl
