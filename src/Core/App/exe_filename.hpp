#pragma once
/// `exe_filename`: the program's path as it was started.

#include <filesystem>

namespace Core::App {

/// Argument zero of the program's command line as a path, not made
/// absolute (the running executable's own path when no command line was
/// recorded). Computed on first use, logged once at debug level on
/// "Core.App.exe_filename" ("Executable filename: %s"), then kept for the
/// life of the process.
const std::filesystem::path& exe_filename();

}  // namespace Core::App
