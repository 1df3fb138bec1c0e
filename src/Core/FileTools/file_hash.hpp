#pragma once
/// The digest of a file's content under a named algorithm.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Core::FileTools {

/// The hexadecimal digest of `data` (when given) followed by the file's
/// content, under `algorithm` (a name of `hashing::algorithms_available`).
/// Fails with ValueError for an unknown algorithm and with OSError naming
/// the file when it cannot be opened or read.
///
///     file_hash("setup.exe");  // 16 lower-case hexadecimal digits (XXH64)
std::string file_hash(const std::filesystem::path& filename, std::string_view algorithm = "xxh64",
                      std::optional<std::string_view> data = std::nullopt,
                      bool usedforsecurity = false);

}  // namespace Core::FileTools
