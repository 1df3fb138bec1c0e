#pragma once
/// What the packer takes from its source: the files to pack, each with the
/// path it gets in the package, and what it leaves out of a source
/// directory, with the reason.
///
///     SourceFiles found = gather_source_directory("payload", "dist");
///     // found.files: regular files (and links to them inside "payload")
///     // found.left_out: {"tools/fifo", "a named pipe"}, ...

#include <filesystem>
#include <string>
#include <vector>

#include "Core/FileTools/rel_path.hpp"

namespace tools::pack {

/// A file to pack: where its content is read from and its path in the
/// package ("/" between components, no "..").
struct SourceFile {
    std::filesystem::path source;
    Core::FileTools::RelPath name;
};

/// An entry of a source directory that is not packed: its path relative to
/// the directory and why.
struct LeftOut {
    Core::FileTools::RelPath path;
    std::string reason;
};

struct SourceFiles {
    std::vector<SourceFile> files;
    std::vector<LeftOut> left_out;
};

/// The files below the directory `root`, each by its path relative to it,
/// in the order of a walk that takes each directory's entries by name.
///
/// - A symbolic link whose target lies outside `root` (followed to its end,
///   or as far as it exists) is refused: the package would ship, or the
///   maker would expect it to ship, something from elsewhere.
/// - A symbolic link to a regular file inside `root` is packed under the
///   link's own name with the content of that file: the package installs
///   plain files, as Windows has no links that every user may make.
/// - Links to directories are not followed, and dangling links, named
///   pipes, sockets and devices are not packed: each is left out with the
///   reason, as is the directory `out_dir` (where the packer writes) when it
///   lies inside `root`, with all it holds.
///
/// Fails with UserError listing the links that lead outside, and when
/// `out_dir` is `root` itself; with OSError for a directory that cannot be
/// read.
SourceFiles gather_source_directory(const std::filesystem::path& root,
                                    const std::filesystem::path& out_dir);

/// The files that a list of files to ship names (see
/// `Core::resources::read_toc_file`), each under its directory in the
/// package; links are followed, as the list names them on purpose. Fails
/// with UserError for an entry whose directory climbs out of the package
/// ("../x", "a/../..") and for one that is not a regular file, and as
/// `read_toc_file` does.
SourceFiles read_source_list(const std::filesystem::path& toc_file);

}  // namespace tools::pack
