#pragma once
/// The process's command-line arguments as UTF-8 text.

#include <string>
#include <vector>

namespace Core::Platform {

/// The arguments of `main` as UTF-8 text, the program path first. On Windows,
/// when `argv` is the process's own argument vector, they are taken from the
/// wide command line instead, whose text the narrow vector may have lost.
std::vector<std::string> utf8_arguments(int argc, const char* const* argv);

}  // namespace Core::Platform
