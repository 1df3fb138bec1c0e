// Logging as the flags configure it for a run of the program.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using test_support::run_veruvizaver;
using test_support::TempDir;

std::string invoked(const std::string& command_line) {
    const std::string line = "User invoked: " + command_line;
    return std::string(line.size(), '-') + "\n" + line + "\n";
}

TEST(ProgramLogging, LevelFromTheFlagsUnderTheDefaultConfiguration) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"nop"}, "Doing nothing\n"},
        {{"-q", "nop"}, ""},
        {{"-v", "nop"}, invoked("veruvizaver -v nop") + "Doing nothing\n"},
        {{"-v", "-q", "nop"}, ""},
        {{"--verbose", "--log-file", "a b.log", "nop"},
         invoked("veruvizaver --verbose --log-file \"a b.log\" nop") + "Doing nothing\n"},
        // A configuration file that does not exist leaves the default one.
        {{"--logging-config", "/nonexistent/x.yaml", "-v", "nop"},
         invoked("veruvizaver --logging-config /nonexistent/x.yaml -v nop") + "Doing nothing\n"},
    };
    for (const auto& c : cases) {
        const auto result = run_veruvizaver(c.args);
        EXPECT_EQ(result.out, c.out) << c.args[0];
        EXPECT_EQ(result.err, "") << c.args[0];
        EXPECT_EQ(result.exit_code, 0) << c.args[0];
    }
}

TEST(ProgramLogging, DebugUsesDetailedLinesAndTracesTheCommandCall) {
    // -d wins over -q; the lines are "[date time] thread name:LEVEL: message".
    const auto result = run_veruvizaver({"-q", "-d", "nop"});
    const std::string prefix = R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] +\d+ )";
    const std::string dashes = std::to_string(std::string("User invoked: veruvizaver -q -d nop").size());
    const std::regex expected(prefix + R"(veruvizaver\.cmdline:INFO: -{)" + dashes + R"(}\n)" + prefix +
                              R"(veruvizaver\.cmdline:INFO: User invoked: veruvizaver -q -d nop\n)" + prefix +
                              R"(veruvizaver\.entry-point\.nop:DEBUG: calling nop\(\*\*\{\}\)\n)");
    EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;
    EXPECT_EQ(result.exit_code, 0);
}

TEST(ProgramLogging, DebugLoggingConfigShowsTheStepsOnStandardError) {
    const auto result = run_veruvizaver({"--debug-logging-config", "nop"});
    EXPECT_EQ(result.out, "Doing nothing\n");
    const std::vector<std::string> steps = {
        "Core.CmdLine.configure_logging:DEBUG: Logging config file from CLI args: None\n",
        "Core.CmdLine.configure_logging:DEBUG: Application from prog_name: veruvizaver\n",
        "Core.Logging.configure_logging:DEBUG: Computing logging level by options: debug=False, quiet=False and "
        "verbose=False\n",
        "Core.Logging.configure_logging:DEBUG: Computed logging level: CRITICAL\n",
        "Core.Logging.configure_logging:DEBUG: Default logging configuration file name is "
        "veruvizaver-logging.yaml\n",
        "Core.Logging.configure_logging:DEBUG: Using default logging configuration\n",
        "Core.Logging.configure_logging:DEBUG: Final logging configuration:\n",
        "\"formatter\": \"raw\"",
    };
    std::size_t at = 0;
    for (const auto& step : steps) {
        const std::size_t found = result.err.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\nin:\n" << result.err;
        at = found + step.size();
    }
}

TEST(ProgramLogging, LogFileOptionNamesTheProcessLogFile) {
    const auto result = run_veruvizaver({"--debug-logging-config", "--log-file", "/tmp/x.log", "nop"});
    EXPECT_NE(result.err.find("Setting global logging file name to /tmp/x.log. Logging config can use it by "
                              "${CLI_LOG_FILENAME}\n"),
              std::string::npos)
        << result.err;
    // Without the option: the per-user log directory of the application.
    TempDir state;
    const auto by_default = run_veruvizaver({"--debug-logging-config", "nop"},
                                            {.env = {{"XDG_STATE_HOME", state.path().string()}}});
    EXPECT_NE(by_default.err.find("Default log file is " + (state.path() / "veruvizaver/log/veruvizaver.log").string()),
              std::string::npos)
        << by_default.err;
}

TEST(ProgramLogging, UnreadableConfigurationFileIsAUserError) {
    TempDir dir;
    const std::string file = (dir.path() / "logging.yaml").string();
    std::ofstream(file) << "version: 1\n";
    const auto result = run_veruvizaver({"--logging-config", file, "nop"});
    EXPECT_NE(result.out.find("reading logging configuration file " + file), std::string::npos)
        << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 1);
}

}  // namespace
