#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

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

TEST(NopTest, EchoesInBoldWhenStandardOutputCountsAsATerminal) {
    EXPECT_EQ(run_program("nop", "VYR_STDOUT_IS_TERMINAL=1 VYR_STDOUT_WIDTH=80"),
              "\x1b[1mDoing nothing\x1b[0m\n");
}

}  // namespace
