#pragma once
/// The program's names.

#include <string_view>

namespace zazodeverovev::impl {

/// The program name: usage lines, help, epilog, the echoed and logged
/// command lines and the base logger.
inline constexpr std::string_view PROG_NAME = "veruvizaver";
/// Prefix of the environment variables that may give option values.
inline constexpr std::string_view SCREAMING_CASE_PROG_NAME = "VERUVIZAVER";
/// The resource directory beside the executable.
inline constexpr std::string_view BIN_DIR_NAME = ".veruvizaver";
/// The subdirectory of the resource directory with the manifest and archive.
inline constexpr std::string_view TESSEL_BINARIES_SUBDIR_NAME = "_halvern";

}  // namespace zazodeverovev::impl
