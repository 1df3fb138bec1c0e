#pragma once
/// `not_in_place`: which files of a list are not in place under a directory,
/// checked by several threads.

#include <cstddef>
#include <filesystem>
#include <functional>

#include "zazodeverovev/impl/file_info.hpp"

namespace zazodeverovev::impl {

/// Called on the calling thread with the number of files checked since the
/// last call.
using CheckedFunction = std::function<void(std::size_t count)>;

/// The most threads that check files: reading from one disk gains little
/// beyond two.
inline constexpr unsigned MAX_CHECK_THREADS = 2;

/// The entries of `files` that are not in place under `root_path`
/// (`Destination::is_in_place`), in the order of `files`. With more than one
/// processor the files are checked by up to MAX_CHECK_THREADS threads, each
/// with its own open directories and read buffer, while the calling thread
/// reports progress through `checked`; `threads` 0 means one per processor.
/// A console interrupt stops every thread and ends with UserBreak; a
/// failure of a check is raised on the calling thread once the threads
/// have ended.
FileRefs not_in_place(const FileRefs& files, const std::filesystem::path& root_path,
                      const CheckedFunction& checked, unsigned threads = 0);

}  // namespace zazodeverovev::impl
