#pragma once
/// Where the program's resources lie, and lists of files to ship (which
/// file goes into which directory of the shipped package).
///
///     get_program_dir();                   // "<directory of the program>"
///     get_resource_path(".veruvizaver");   // "<directory of the program>/.veruvizaver"
///     Toc toc = files_placed_in(gather_files("build/bin", "*.dll"), RelPath("bin"));
///     write_toc_file(toc, "files.json");   // [["build/bin/a.dll", "bin"], ...]

#include <filesystem>
#include <string_view>
#include <vector>

#include "Core/FileTools/rel_path.hpp"

namespace Core::resources {

/// The directory of the program file. The program file is the one named by
/// the process's first command-line argument, not made absolute and with
/// links not resolved; when that argument has no directory part (the
/// program was found on the search path) or was not recorded, the running
/// executable's own location.
std::filesystem::path get_program_dir();

/// The resource root: the directory of the program file (`get_program_dir`)
/// joined with `name`.
std::filesystem::path get_resource_path(std::string_view name);

/// One file to ship: its source path and the directory, relative to the
/// shipped package, in which it is placed.
struct TocEntry {
    std::filesystem::path source;
    FileTools::RelPath dest_dir;
    friend bool operator==(const TocEntry&, const TocEntry&) = default;
};

/// A list of files to ship.
using Toc = std::vector<TocEntry>;

/// Every regular file at any depth below `root_dir` whose name matches the
/// wildcard `pattern` ("*" any text, "?" one character, "[seq]" and
/// "[!seq]" one character of or not of a set), paired with its directory
/// relative to `root_dir`. The walk takes the entries of each directory in
/// order of their names and does not follow links to directories. Fails
/// with OSError when `root_dir` cannot be read.
Toc gather_files(const std::filesystem::path& root_dir, std::string_view pattern = "*");

/// The same entries with `out_bin_rel_dir` put in front of each directory.
Toc files_placed_in(const Toc& files, const FileTools::RelPath& out_bin_rel_dir);

/// Writes the list as a JSON array of [source path, directory] pairs.
void write_toc_file(const Toc& toc, const std::filesystem::path& toc_file);

/// Reads a list written by `write_toc_file`. Fails with OSError for a file
/// that cannot be read, with JSONDecodeError for text that is not JSON and
/// with ValueError for JSON that is not such a list.
Toc read_toc_file(const std::filesystem::path& toc_file);

/// Whether `name` matches the wildcard `pattern` (the rules of
/// `gather_files`).
bool wildcard_match(std::string_view pattern, std::string_view name);

namespace detail {
/// The running executable's own path; empty when the system cannot say.
std::filesystem::path running_executable();
}  // namespace detail

}  // namespace Core::resources
