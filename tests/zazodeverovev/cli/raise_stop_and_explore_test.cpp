#include "zazodeverovev/cli/raise_stop_and_explore.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Core/CmdLine/toolkit/command.hpp"
#include "Core/Inspect/stop_and_explore.hpp"
#include "Core/console_stream.hpp"

namespace zazodeverovev::cli {
namespace {

// The first line of the command's source file that holds `text`.
int line_of(const std::string& text) {
    std::ifstream source(VERUVIZAVER_SOURCE_DIR
                         "/src/zazodeverovev/cli/raise_stop_and_explore.cpp");
    std::string line;
    for (int number = 1; std::getline(source, line); ++number) {
        if (line.find(text) != std::string::npos) return number;
    }
    return -1;
}

TEST(RaiseStopAndExploreTest, StopsInTheCommandWithTestValue) {
    Core::CmdLine::toolkit::Command command({.name = "raise-stop-and-explore"});
    Core::CmdLine::toolkit::Context context(command, nullptr, "raise-stop-and-explore", {});
    Core::Mapping params;
    Core::CapturedStream out(Core::stdout_stream(), false);
    try {
        raise_stop_and_explore_command(context, params);
        FAIL() << "no stop";
    } catch (const Core::Inspect::StopAndExplore& stop) {
        const Core::Inspect::SrcInfo& where = stop.src_info();
        EXPECT_EQ(where.func_name, "raise_stop_and_explore_command");
        EXPECT_EQ(where.module_name, "zazodeverovev.cli");
        ASSERT_TRUE(where.filename);
        EXPECT_TRUE(where.filename->ends_with("raise_stop_and_explore.cpp"));
        EXPECT_EQ(where.line_no, line_of("throw Core::Inspect::StopAndExplore("));
        EXPECT_EQ(stop.context().locals.at("test_value"), Core::Value(123));
        // The function shows where it is defined (on Windows it is named by
        // its address).
        ASSERT_TRUE(stop.context().globals.contains("test_func"));
        const std::string test_func = Core::repr(stop.context().globals.at("test_func"));
        EXPECT_TRUE(test_func.ends_with(" (src/zazodeverovev/cli/raise_stop_and_explore.cpp:" +
                                        std::to_string(line_of("void test_func()")) + ")>"))
            << test_func;
#ifndef _WIN32
        EXPECT_TRUE(test_func.starts_with("<function zazodeverovev.cli.test_func (")) << test_func;
#endif
    }
    EXPECT_EQ(out.text(),
              "Run this command under a debugger that stops where exceptions are thrown (gdb: "
              "catch throw) to see test_value and test_func.\n");
}

TEST(RaiseStopAndExploreTest, TestFuncEchoes) {
    Core::CapturedStream out(Core::stdout_stream(), true);
    test_func();
    EXPECT_EQ(out.text(), "\x1b[1mIn test func\x1b[0m\n");
}

}  // namespace
}  // namespace zazodeverovev::cli
