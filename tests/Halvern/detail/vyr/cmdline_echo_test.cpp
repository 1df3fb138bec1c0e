/*
 * Checks how command lines are shown to the user and written to the log. Arguments may carry a
 * style of their own or be confidential, and one argument list serves both for display, where
 * secrets become stars, and for its raw values. Echoed text is collected by a Transcript and log
 * records by a capturing handler.
 */
#include "Halvern/detail/vyr/cmdline_echo.hpp"

#include <gtest/gtest.h>

#include "Core/App/confidential_data.hpp"
#include "Core/Logging/capture_handler.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/transcript.hpp"

namespace Halvern::detail::vyr {
namespace {

using namespace testing;

TEST(CmdLineEchoTest, EachArgumentIsStyledAndQuotesStandOutsideTheColour) {
    Transcript out;
    // Only the argument with a space needs quotes. They are added around the colour codes, so the
    // quotes themselves stay uncoloured.
    echo_cmdline({"copy", "a b", "c"});
    EXPECT_EQ(out.text(), GREEN + "copy" + RESET + " \"" + GREEN + "a b" + RESET + "\" " + GREEN +
                              "c" + RESET + "\n");
}

TEST(CmdLineEchoTest, AbsentStyleKeepsEachArgumentsOwnAndEchoSettingsApply) {
    Transcript out;
    {
        auto nested = echo_indent.scope();
        // With no style given, git keeps its blue and log stays plain. The secret contains a space
        // but gets no quotes, because quoting looks at the stars that are shown.
        echo_cmdline(
            {StyledArg("git", Core::CmdLine::blue), "log", Core::App::ConfidentialStr("x y")},
            std::nullopt, {.end = ".\n"});
    }
    EXPECT_EQ(out.text(), "    " + BLUE + "git" + RESET + " log ********.\n");
}

TEST(CmdLineEchoTest, VyrCallIsBlueAndLineFeedsAreShownEscaped) {
    Transcript out;
    // The line feed is shown as a backslash and an n, so the call stays on one line of output.
    echo_vyr_call({"vyr", "two\nlines"});
    EXPECT_EQ(out.text(), BLUE + "vyr" + RESET + " " + BLUE + "two\\nlines" + RESET + "\n");
}

TEST(CmdLineEchoTest, QuietModeWritesNothingEvenWhenForced) {
    Transcript out;
    QuietMode quiet;
    // Force does not overrule quiet mode here, whereas a plain echo with force does get through.
    echo_cmdline({"copy", "a"}, cmdline_style, {.force = true});
    echo_vyr_call({"vyr"}, Core::CmdLine::blue, {.force = true});
    EXPECT_EQ(out.text(), "");
}

TEST(StyledArgTest, StylingReplacesTheOldStyleAndRawAndStyledValuesKeepTheirRoles) {
    const Core::Value secret = Core::App::ConfidentialStr("s3cret");
    const CmdLineArgs args{StyledArg("git", Core::CmdLine::blue), secret, 5};
    const CmdLineArgs styled = style_scm_args(args);
    // The new style takes the place of the blue on git instead of wrapping it.
    EXPECT_EQ(styled_args(styled),
              (std::vector<Core::Value>{GREEN + "git" + RESET, GREEN + "********" + RESET,
                                        GREEN + "5" + RESET}));
    // Raw values drop the styling and give the secret in plain, so they must not be used for
    // output.
    EXPECT_EQ(raw_args(styled), (std::vector<Core::Value>{"git", "s3cret", 5}));
    EXPECT_EQ(styled_args(args), (std::vector<Core::Value>{BLUE + "git" + RESET, "********", 5}));
    // Without a style the arguments come back as they were.
    EXPECT_EQ(styled_args(style_args(args, std::nullopt)), styled_args(args));
    EXPECT_EQ(to_string(styled[1]), GREEN + "********" + RESET);
    EXPECT_EQ(repr(StyledArg("a'b")), "\"a'b\"");
}

TEST(CmdLineEchoTest, LogsOneRecordWithTheCommandLineHidden) {
    auto captured = Core::Logging::testing::capture("cmdline_echo");
    // The level is bound into the log function, so the call itself takes only the arguments.
    log_cmd_line_call(LogFunction(captured.log, Core::Logging::INFO),
                      {"tool", "--password", Core::App::ConfidentialStr("s3cret"), "a b"});
    ASSERT_EQ(captured.handler->records.size(), 1u);
    const auto& record = captured.handler->records[0];
    EXPECT_EQ(record.message, "Calling command\n    tool --password ******** \"a b\"");
    EXPECT_EQ(record.levelno, Core::Logging::INFO);
    // The record names the file of the caller, not that of the helper that logs.
    EXPECT_EQ(record.filename, "cmdline_echo_test.cpp");

    // One below DEBUG is too low for this log, so the count of records stays at 1.
    log_cmd_line_call(LogFunction(captured.log, Core::Logging::DEBUG - 1), {"not", "logged"});
    EXPECT_EQ(captured.handler->records.size(), 1u);
}

}  // namespace
}  // namespace Halvern::detail::vyr
