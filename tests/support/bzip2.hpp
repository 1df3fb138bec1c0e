#pragma once
// Reading bzip2 files with the real bzip2 program, found on PATH.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/run_program.hpp"

namespace test_support {

/// The bzip2 program on PATH; empty when there is none.
inline std::string bzip2_program() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        std::string_view dir = dirs.substr(0, dirs.find(':'));
        dirs.remove_prefix(dir.size() == dirs.size() ? dirs.size() : dir.size() + 1);
        std::filesystem::path candidate = std::filesystem::path(std::string(dir)) / "bzip2";
        if (!dir.empty() && std::filesystem::is_regular_file(candidate)) return candidate.string();
    }
    return {};
}

/// What `bzip2 -dc file` writes; a failure of the test when bzip2 is
/// missing or does not accept the file.
inline std::string bzip2_decompress(const std::filesystem::path& file) {
    std::string program = bzip2_program();
    if (program.empty()) {
        ADD_FAILURE() << "bzip2 is not installed (scripts/setup.sh installs it)";
        return {};
    }
    ProgramResult result = run_program(program, {"-dc", file.string()});
    if (result.exit_code != 0) ADD_FAILURE() << "bzip2 -dc " << file << ": " << result.err;
    return result.out;
}

/// How many bzip2 streams with data the bytes hold: each begins with the
/// stream header of level 9 followed by the first block's magic number.
inline int bzip2_stream_count(std::string_view data) {
    constexpr std::string_view start("BZh91AY&SY");
    int n = 0;
    for (auto at = data.find(start); at != std::string_view::npos; at = data.find(start, at + 1))
        ++n;
    return n;
}

}  // namespace test_support
