#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "support/run_program.hpp"

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
#endif

namespace {

// Runs the program with `arguments` (after `environment`, set the shell's
// way) and gives what it writes on standard output.
std::string run_program(const std::string& arguments, const std::string& environment = "") {
    std::string command = environment + " \"" + VERUVIZAVER_EXE + "\" " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "<cannot start>";
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

TEST(NopTest, EchoesDoingNothingUnlessQuiet) {
    EXPECT_EQ(run_program("nop"), "Doing nothing\n");
    EXPECT_EQ(run_program("-q nop"), "");
}

#ifndef _WIN32
// A command that makes no standard digest does not load the digest library
// (it is loaded on first use): the dynamic loader's trace of the libraries
// it opens names the C library and not libcrypto.
TEST(NopTest, LoadsNoDigestLibrary) {
#ifdef VERUVIZAVER_STATIC_PROGRAM
    GTEST_SKIP() << "a static program has no loader trace; the sanitizer build checks this";
#endif
    const std::string trace = run_program("nop", "LD_DEBUG=files");
    ASSERT_NE(trace.find("file=libc.so"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("libcrypto"), std::string::npos) << trace;
}
#endif

// What nop gives for values of VYR_STDOUT_IS_TERMINAL: a true word makes
// the output bold (with one warning when the width is missing), a bad value
// is a user error reported before anything else is written.
TEST(NopTest, FollowsTheIsTerminalVariable) {
    const std::string bold = "\x1b[1mDoing nothing\x1b[0m\n";
    const std::string warning =
        "User warning: VYR_STDOUT_IS_TERMINAL is set to yes but VYR_STDOUT_WIDTH is not set. "
        "Using default terminal width of 80 characters.\n";
    const std::string bad =
        "Bad value of VYR_STDOUT_IS_TERMINAL environment variable: expected bool but got ";
    const struct {
        std::string is_terminal;
        std::optional<std::string> width;
        std::string out;
        bool warns;
        int exit_code;
    } cases[] = {
        {"1", "80", bold, false, 0},
        {"yes", std::nullopt, bold, true, 0},
        {"YES", "120", bold, false, 0},
        {"0", "100", "Doing nothing\n", false, 0},
        {" yes", std::nullopt, bad + "' yes'.\n", false, 1},
        {"", "100", bad + "''.\n", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.is_terminal + "]");
        const auto result = test_support::run_veruvizaver(
            {"nop"},
            {.env = {{"VYR_STDOUT_IS_TERMINAL", c.is_terminal}, {"VYR_STDOUT_WIDTH", c.width}}});
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.exit_code, c.exit_code);
        if (c.warns) {
            // One line on standard error: the program's place that settled
            // the terminal question (not a framework file), then the text.
            EXPECT_TRUE(result.err.starts_with("src/zazodeverovev/cli/zazodeverovev_group.cpp:"))
                << result.err;
            EXPECT_TRUE(result.err.ends_with(": " + warning)) << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        } else {
            EXPECT_EQ(result.err, "");
        }
    }
}

}  // namespace
