// The call traces of `force-error` as a person reads them: the program's own
// frames with their files and lines, on standard error and in log records.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using test_support::run_program;
using test_support::run_veruvizaver;

// The frame lines of every call trace in a text, one list per trace.
std::vector<std::vector<std::string>> traces_in(const std::string& text) {
    std::vector<std::vector<std::string>> traces;
    std::istringstream lines(text);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "Traceback (most recent call last):") {
            traces.emplace_back();
            inside = true;
        } else if (inside && line.starts_with("  ")) {
            traces.back().push_back(line);
        } else {
            inside = false;
        }
    }
    return traces;
}

// The line of force_error.cpp that raises the failure.
int raising_line() {
    std::ifstream source(VERUVIZAVER_SOURCE_DIR "/src/zazodeverovev/cli/force_error.cpp");
    int number = 0;
    for (std::string line; std::getline(source, line);) {
        ++number;
        if (line.find("throw Core::Error(\"Test Exception\")") != std::string::npos) return number;
    }
    return 0;
}

// A program found on PATH, or empty.
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && std::filesystem::exists(candidate)) return candidate.string();
    }
    return {};
}

void expect_readable(const std::vector<std::string>& trace, const std::string& last) {
    EXPECT_LE(trace.size(), 12u);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), last);
    for (const std::string& line : trace) {
        EXPECT_TRUE(line.starts_with("  at ") || line.starts_with("  ... ")) << line;
        for (const char* noise : {"??", "_start", "__libc", "_Function_handler", "+0x", "../"}) {
            EXPECT_EQ(line.find(noise), std::string::npos) << line;
        }
    }
}

TEST(ForceError, TraceNamesTheCommandsFunctionFileAndLineLast) {
    const std::string last =
        "  at zazodeverovev::cli::force_error_command "
        "(src/zazodeverovev/cli/force_error.cpp:" +
        std::to_string(raising_line()) + ")";
    auto plain = run_veruvizaver({"force-error"});
    EXPECT_EQ(plain.exit_code, 1);
    auto traces = traces_in(plain.err);
    ASSERT_EQ(traces.size(), 1u) << plain.err;
    expect_readable(traces[0], last);
    EXPECT_NE(plain.err.find(last + "\nCore::Error: Test Exception\n"), std::string::npos);

    // With -d both handler layers log the failure with its trace as well.
    auto debug = run_veruvizaver({"-d", "force-error"});
    EXPECT_EQ(debug.exit_code, 1);
    auto logged = traces_in(debug.out);
    auto described = traces_in(debug.err);
    EXPECT_EQ(logged.size(), 2u) << debug.out;
    ASSERT_EQ(described.size(), 1u) << debug.err;
    for (const auto& trace : logged) expect_readable(trace, last);
    expect_readable(described[0], last);
}

TEST(ForceError, StrippedProgramStillNamesFunctions) {
    test_support::TempDir dir;
    std::filesystem::path copy = dir.path() / "veruvizaver";
    std::filesystem::copy_file(VERUVIZAVER_EXE, copy);
    std::string strip = on_path("strip");
    if (strip.empty()) GTEST_SKIP() << "no strip on PATH";
    ASSERT_EQ(run_program(strip, {copy.string()}).exit_code, 0);

    auto started = std::chrono::steady_clock::now();
    auto result = run_program(copy.string(), {"force-error"});
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_LT(seconds.count(), 10.0);
    auto traces = traces_in(result.err);
    ASSERT_EQ(traces.size(), 1u) << result.err;
#ifdef VERUVIZAVER_STATIC_PROGRAM
    // The static program keeps its line tables in a section that strip leaves.
    expect_readable(traces[0],
                    "  at zazodeverovev::cli::force_error_command "
                    "(src/zazodeverovev/cli/force_error.cpp:" +
                        std::to_string(raising_line()) + ")");
#else
    // A dynamic program names its functions by the symbols it exports.
    expect_readable(traces[0], "  at zazodeverovev::cli::force_error_command");
#endif
}

}  // namespace
