#pragma once
/// `extract`: installs the Tessel binaries.

#include <filesystem>

namespace zazodeverovev {

/// Installs the binaries described by "manifest.json" in the directory
/// "_halvern" of the resource root ".veruvizaver" into `dest_dir` (an
/// absolute path), reporting each step on the console and in the log.
/// Ends with "Binaries already extracted." when every file was in place,
/// else "Binaries extracted successfully.". Fails with UserError when files
/// could not be put in place, and with an internal failure for a missing or
/// broken manifest or archive.
void extract(const std::filesystem::path& dest_dir);

}  // namespace zazodeverovev
