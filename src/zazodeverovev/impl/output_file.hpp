#pragma once
/// `OutputFile`: a regular file below a root directory, written under a
/// temporary name in its own directory and put in place under its final name
/// only when complete, so that an interrupt or a failure never leaves a
/// half-written file under that name.
///
///     OutputFile out(dest_dir, RelPath("bin/tool.exe"), 0755);
///     out.write(bytes);          // as often as needed
///     out.commit(mtime);         // time set, renamed into place
///     // without commit, the destructor removes the temporary file
///
/// Nothing is created or changed outside the root: the missing directories
/// of the path are made one by one below the root, and an existing
/// component that is not a directory, or is a symbolic link, is refused.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "Core/FileTools/rel_path.hpp"
#include "Core/value.hpp"

namespace zazodeverovev::impl {

/// The path below a root that `rel` names, with ".." resolved against the
/// components before it; absent when it climbs above the root.
std::optional<Core::FileTools::RelPath> contained_path(const Core::FileTools::RelPath& rel);

/// Makes the directory that `rel` names below `root` (and the root) where
/// missing, one component at a time; gives its path. Fails with ValueError
/// for a path that climbs out of the root and with OSError naming the
/// component that is a symbolic link or not a directory.
std::filesystem::path make_directories(const std::filesystem::path& root, const Core::FileTools::RelPath& rel);

class OutputFile {
public:
    /// Creates the temporary file for `rel` (which must stay inside `root`)
    /// with the permission bits `mode` (reduced by the process's file mode
    /// mask; ignored where the system has none). The root is created when
    /// missing. Fails with ValueError for a path that climbs out of the root
    /// and with OSError naming the path concerned.
    OutputFile(const std::filesystem::path& root, const Core::FileTools::RelPath& rel, unsigned mode = 0644);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Appends bytes; fails with OSError naming the final path.
    void write(std::span<const std::byte> data);
    /// Closes the file, gives it the modification time `mtime` (when given)
    /// and renames it to its final name, replacing a file there. Fails with
    /// OSError naming the final path; the temporary file is then removed.
    void commit(const std::optional<Core::DateTime>& mtime);

    /// The final path.
    const std::filesystem::path& path() const noexcept { return final_; }

private:
    // The system's half: each fails with OSError naming the final path.
    /// Creates a new temporary file in `dir` and opens it for writing.
    void open_temporary(const std::filesystem::path& dir, unsigned mode);
    /// Closes the open file.
    void close_file();
    /// Renames the closed temporary file to the final name.
    void rename_into_place();
    /// Closes the file if open and removes the temporary file if any.
    void discard() noexcept;

    std::filesystem::path final_;
    std::filesystem::path temporary_;
    std::intptr_t handle_ = -1;
    bool open_ = false;
};

}  // namespace zazodeverovev::impl
