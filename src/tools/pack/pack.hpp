#pragma once
/// `pack`: makes the archive and the manifest that `veruvizaver extract`
/// installs from.
///
///     pack({.source = "build/payload", .out_dir = "dist/_halvern"});
///     // dist/_halvern/binaries.tar.xz and dist/_halvern/manifest.json

#include <filesystem>
#include <string>

#include "plinth/app_version.hpp"
#include "zazodeverovev/impl/manifest.hpp"

namespace tools::pack {

struct PackSettings {
    /// A directory (every regular file below it, by its path relative to
    /// it; see `gather_source_directory` for links and what is left out)
    /// or a list of files to ship as `write_toc_file` writes it.
    std::filesystem::path source;
    /// Where the archive and "manifest.json" are written (made when missing).
    std::filesystem::path out_dir;
    /// "lzma" (tar+xz) or "7zip".
    std::string type = "lzma";
    std::string app_name = "Tessel";
    plinth::AppVersion version{1, 0, std::nullopt};
};

/// Writes the archive ("binaries.tar.xz" or "binaries.7z") and its manifest
/// into `out_dir`, each file with its size, digest and modification time in
/// the local zone; gives the manifest. The archive is written under a
/// temporary name and renamed when complete. Says how many entries of a
/// source directory were left out (with -v which and why). Fails with
/// UserError, before anything is written, when there is nothing to pack,
/// when two files would land on one path, for names that Windows cannot
/// take as files, for links that lead outside the source directory, for
/// an output directory that is the source directory, and for a list entry
/// whose directory climbs out of the package.
zazodeverovev::impl::Manifest pack(const PackSettings& settings);

}  // namespace tools::pack
