#pragma once
/// `get_root_path`: the root of the tree in which the package `zazodeverovev` lies.

#include <filesystem>

namespace zazodeverovev {

/// The directory that contains the package's own directory. The packages
/// are built into the program file, so that is the directory of the program
/// file (`Core::resources::get_program_dir`), which also holds the program's
/// resources.
std::filesystem::path get_root_path();

}  // namespace zazodeverovev
