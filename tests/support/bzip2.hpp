#pragma once
// Reading bzip2 files in tests with libbz2, as `bzip2 -dc` reads them.

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

/// The data of every bzip2 stream in `file`, one after the other; a failure
/// of the test (and what was decoded so far) when the file cannot be read or
/// is not bzip2 data.
std::string bzip2_decompress(const std::filesystem::path& file);

/// How many bzip2 streams with data the bytes hold: each begins with the
/// stream header of level 9 followed by the first block's magic number.
int bzip2_stream_count(std::string_view data);

}  // namespace test_support
