#pragma once
/// File operations of the log file handlers, on UTF-8 file names. Failures
/// are OSError naming the file ("[Errno 2] No such file or directory: 'x'").

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Core::Logging::detail {

/// The C stdio mode for writing a log file opened with "a" (append), "w"
/// (truncate) or "x" (create new), each optionally with "b" or "t": always
/// binary, so line ends are written as given. Fails with ValueError.
std::string stdio_write_mode(std::string_view mode);

/// The absolute, normalised form of a UTF-8 file name (with the system's
/// separators).
std::string absolute_path(const std::string& filename);

bool file_exists(const std::string& name);
/// Whether nothing or a regular file has the name: devices, pipes and
/// directories are never rotated.
bool absent_or_regular_file(const std::string& name);
/// Renames `source` to `dest`; `dest` must not exist.
void rename_file(const std::string& source, const std::string& dest);
void remove_file(const std::string& name);
/// The names of a directory's entries, without the directory.
std::vector<std::string> directory_entries(const std::string& dir);
/// Creates the directory that holds the file `name`, with every missing
/// parent (an existing directory is no error), and gives `name` back.
std::string make_parent_directories(std::string name);

}  // namespace Core::Logging::detail
