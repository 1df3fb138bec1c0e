#pragma once
// The system's half of `make_directories` and of the temporary names of
// `OutputFile`.

#include <filesystem>
#include <string>

namespace zazodeverovev::impl::detail {

/// Makes sure that `dir` is a directory of its own: made when missing,
/// refused (OSError) when it is a link or something else.
void ensure_real_directory(const std::filesystem::path& dir);

/// A name for a new temporary file, unique in the process and among the
/// processes that run at once.
std::string temporary_file_name();

}  // namespace zazodeverovev::impl::detail
