#pragma once
/// `OutputFile`: a regular file below the root of a `Destination`, written
/// under a temporary name in its own directory and put in place under its
/// final name only when complete and durable on disk, so that neither an
/// interrupt, nor a failure, nor a crash of the system ever leaves a
/// half-written file under that name.
///
///     Destination dest(dest_dir);
///     OutputFile out(dest, RelPath("bin/tool.exe"), 0755);
///     out.write(bytes);          // as often as needed
///     out.commit(mtime);         // time set, flushed to disk, renamed into place
///     // without commit, the destructor removes the temporary file
///
/// While the temporary file exists, the run that writes it holds a lock on
/// it (an advisory lock: `flock`, `LockFileEx`), which the system drops
/// when the run ends, however it ends. Another run removes a temporary
/// file that killed runs left only when it can take that lock: a process
/// number would not tell, across containers or machines that share the
/// directory.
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
#include "Core/error.hpp"
#include "Core/value.hpp"
#include "zazodeverovev/impl/output_file_platform.hpp"

namespace zazodeverovev::impl {

class Destination;

/// The data of a written file could not be made durable on disk: the disk
/// is full or failing (a failure that write-back reports late).
CORE_DECLARE_ERROR(FlushError, Core::OSError);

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
    /// Takes over the file; the other one holds nothing any more.
    OutputFile(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile& operator=(OutputFile&&) = delete;

    /// Appends bytes; fails with OSError naming the final path.
    void write(std::span<const std::byte> data);
    /// Gives the file the modification time `mtime` (when given) and makes
    /// it durable on disk, still under its temporary name. Fails with
    /// FlushError naming the final path when it cannot be made durable, and
    /// with OSError naming the final path, caused by the failure (which
    /// names the temporary file), when the time cannot be set; the
    /// temporary file is then removed.
    void make_durable(const std::optional<Core::DateTime>& mtime);
    /// Renames the file to its final name, replacing a file or link there,
    /// and closes it. Fails with OSError naming the final path, caused by
    /// the failure (which names the temporary file); the temporary file is
    /// then removed.
    void rename_into_place();
    /// `make_durable`, then `rename_into_place`.
    void commit(const std::optional<Core::DateTime>& mtime);

    /// The final path.
    const std::filesystem::path& path() const noexcept { return final_; }

  private:
    // The system's half. Failures are OSError naming `temporary_path()`,
    // except for `write`, whose failures name the final path.
    /// Creates a new temporary file in `dir_`, opens it for writing and
    /// takes the lock on it (see above).
    void open_temporary(unsigned mode);
    /// Sets the modification time of the open file.
    void set_modification_time(std::int64_t mtime_ns);
    /// Makes the file (data and times) durable on disk; fails with OSError
    /// naming the final path.
    void flush_data();
    /// Renames the file to the final name and closes it (which drops the
    /// lock only once the temporary name is gone).
    void put_in_place();
    /// Closes the file if open and removes the temporary file if any.
    void discard() noexcept;
    /// Removes the temporary file and gives the OSError naming the final
    /// path, caused by the failure `e` of a step (in flight).
    Core::OSError discarded_after(const Core::OSError& e);

    /// The temporary file's path, for messages.
    std::filesystem::path temporary_path() const { return final_.parent_path() / temporary_name_; }

    std::shared_ptr<const detail::DirectoryHandle> dir_;
    std::filesystem::path final_;
    std::string final_name_;
    std::string temporary_name_;
    detail::Handle handle_ = detail::NO_HANDLE;
};

}  // namespace zazodeverovev::impl
