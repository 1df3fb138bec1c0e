// Logging configured from the flags: the level, the default document and
// what a second run in the same process keeps.
#include "Core/Logging/configure_logging.hpp"

#include <gtest/gtest.h>

#include "Core/Logging/Logging.hpp"
#include "Core/console_stream.hpp"
#include "logging_fixture.hpp"

namespace Core::Logging {
namespace {

TEST(LoggingLevelByCliOptions, DebugWinsAndQuietOnlyLowersVerbose) {
    struct Case {
        bool debug, quiet, verbose;
        const char* level;
    } cases[] = {
        {false, false, false, "CRITICAL"}, {false, true, false, "CRITICAL"}, {false, false, true, "INFO"},
        {false, true, true, "WARNING"},    {true, false, false, "DEBUG"},    {true, true, true, "DEBUG"},
        {true, true, false, "DEBUG"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logging_level_by_cli_options(c.debug, c.quiet, c.verbose), c.level)
            << c.debug << c.quiet << c.verbose;
    }
}

TEST(DefaultLoggingConfig, ConsoleFormatterFollowsTheLevel) {
    for (const char* level : {"CRITICAL", "WARNING", "INFO", "DEBUG"}) {
        const Mapping config = default_logging_config(level);
        const Value* formatter =
            config.find("handlers")->as_mapping().find("console")->as_mapping().find("formatter");
        ASSERT_NE(formatter, nullptr);
        EXPECT_EQ(formatter->as_text(), std::string(level) == "DEBUG" ? "detailed" : "raw") << level;
    }
}

class ConfigureLogging : public testing::RootLoggingTest {};

TEST_F(ConfigureLogging, SecondRunKeepsTheLevelButChoosesItsOwnFormatter) {
    // Whatever level a run fixed first stays; this test fixes it when none is.
    configure_logging({.verbose = true, .log_file = "first.log", .app_name = "app"});
    const std::string first_level = *level();
    const std::string first_file = *log_filename();

    CapturedStream out(stdout_stream(), false);
    configure_logging({.debug = true, .log_file = "second.log", .app_name = "app"});
    EXPECT_EQ(level(), first_level);
    EXPECT_EQ(log_filename(), first_file);
    EXPECT_EQ(root_logger().getEffectiveLevel(), level_number(first_level));
    // The console of the second run is `detailed`.
    get_logger("t.configure").critical("hello");
    EXPECT_NE(out.text().find(" t.configure:CRITICAL: hello\n"), std::string::npos) << out.text();
    EXPECT_EQ(out.text().front(), '[') << out.text();
}

TEST_F(ConfigureLogging, RawConsoleWritesTheBareMessage) {
    CapturedStream out(stdout_stream(), false);
    configure_logging({.app_name = "app"});
    get_logger("t.configure").critical("plain");
    EXPECT_EQ(out.text(), "plain\n");
}

}  // namespace
}  // namespace Core::Logging
