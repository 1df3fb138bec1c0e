#pragma once
/// `exe_filename`: the program's path as it was started, and the directory
/// that holds the program file.

#include <filesystem>

namespace Core::App {

/// Argument zero of the program's command line as a path, not made
/// absolute (the running executable's own path when no command line was
/// recorded). Computed on first use, logged once at debug level on
/// "Core.App.exe_filename" ("Executable filename: %s"), then kept for the
/// life of the process.
const std::filesystem::path& exe_filename();

/// The directory that holds the program file: the directory part of
/// `started_as`, or, when it has none (the program was found through PATH),
/// the directory of the running executable, so that files shipped beside
/// the program are found whatever the current directory. Empty when the
/// running executable cannot be found.
std::filesystem::path exe_directory(const std::filesystem::path& started_as = exe_filename());

}  // namespace Core::App
