// The program as a user runs it: help, commands, usage failures and exit
// codes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Core/value.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using test_support::run_veruvizaver;
using test_support::RunOptions;

// Builds the full text of a usage failure: the usage line, the hint on how to get help, an empty
// line and the error. The hint is passed in because it differs by level: the group offers -h,
// while its commands offer only --help.
std::string usage_failure(const std::string& usage, const std::string& help,
                          const std::string& error) {
    return "Usage: " + usage + "\nTry '" + help + "' for help.\n\nError: " + error + "\n";
}

// Which of the two usage lines is printed shows where the command line was refused. "ext D" fails
// while the group looks for a command and gets this one; "extract D -v" fails inside the command
// and gets the next.
const std::string kGroupUsage = "veruvizaver [OPTIONS] COMMAND [ARGS]...";
const std::string kExtractUsage = "veruvizaver extract [OPTIONS] DEST_DIR";

TEST(Program, UsageFailuresPrintUsageHintAndErrorWithCode2) {
    // Prefixes work for the advanced commands only: "force" begins two of them and is ambiguous,
    // while "ext" and "e" find nothing although extract begins that way. For options that exclude
    // each other the message names the first one given first, and -h is reported under its long
    // name.
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"force"},
         usage_failure(kGroupUsage, "veruvizaver -h",
                       "force is ambiguous (matches are: force-error and force-user-error)")},
        {{"ext", "D"}, usage_failure(kGroupUsage, "veruvizaver -h", "No such command 'ext'.")},
        {{"e", "D"}, usage_failure(kGroupUsage, "veruvizaver -h", "No such command 'e'.")},
        {{"extract"},
         usage_failure(kExtractUsage, "veruvizaver extract --help",
                       "Missing argument 'DEST_DIR'.")},
        {{"extract", "D", "-v"},
         usage_failure(kExtractUsage, "veruvizaver extract --help", "No such option: -v")},
        // The group's "-h" is its own option, not a help option name that its
        // commands inherit.
        {{"extract", "D", "-h"},
         usage_failure(kExtractUsage, "veruvizaver extract --help", "No such option: -h")},
        {{"extract", "D", "E"},
         usage_failure(kExtractUsage, "veruvizaver extract --help",
                       "Got unexpected extra argument (E)")},
        {{"--help", "--advanced-help"},
         usage_failure(kGroupUsage, "veruvizaver -h",
                       "'--help' is mutually exclusive with '--advanced-help'")},
        {{"-h", "--advanced-help"},
         usage_failure(kGroupUsage, "veruvizaver -h",
                       "'--help' is mutually exclusive with '--advanced-help'")},
        {{"--advanced-help", "-h"},
         usage_failure(kGroupUsage, "veruvizaver -h",
                       "'--advanced-help' is mutually exclusive with '--help'")},
        {{"--log-file"},
         usage_failure(kGroupUsage, "veruvizaver -h", "Option '--log-file' requires an argument.")},
        {{"--help-advanced"},
         usage_failure(kGroupUsage, "veruvizaver -h",
                       "No such option: --help-advanced. Did you mean --advanced-help?")},
        {{"--verbos", "nop"},
         usage_failure(kGroupUsage, "veruvizaver -h",
                       "No such option: --verbos (Possible options: --verbose, --no-verbose)")},
        {{"--debug-logging"},
         usage_failure(kGroupUsage, "veruvizaver -h",
                       "No such option: --debug-logging (Possible options: --debug-logging-config, "
                       "--debug)")},
        {{"-v"}, usage_failure(kGroupUsage, "veruvizaver -h", "Missing command.")},
        {{"nop", "extra"},
         usage_failure("veruvizaver nop [OPTIONS]", "veruvizaver nop --help",
                       "Got unexpected extra argument (extra)")},
        // Text beyond ASCII reaches the program as it was typed (on Windows
        // from the wide command line, not through the ANSI code page).
        {{"\xc3\xa4\xe2\x82\xac"},
         usage_failure(kGroupUsage, "veruvizaver -h", "No such command '\xc3\xa4\xe2\x82\xac'.")},
#ifndef _WIN32
        // A Windows command line is UTF-16 text and cannot carry such bytes.
        {{"\xff\xfe"},
         usage_failure(kGroupUsage, "veruvizaver -h", "Argument '\\xff\\xfe' is not valid UTF-8.")},
#endif
    };
    for (const Case& c : cases) {
        // Names the arguments of the case in each failure message, since the checks below are the
        // same for the whole table.
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto result = run_veruvizaver(c.args);
        EXPECT_EQ(result.out, c.expected);
        // Usage failures belong on standard output, and nothing may be written to standard error.
        // Code 2 sets them apart from user errors and internal failures, which leave with 1.
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, 2);
    }
}

TEST(Program, PathArgumentViolationsAreUsageFailures) {
    test_support::TempDir dir;
    std::string file = (dir.path() / "x").string();
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the program is started.
    std::ofstream(file) << "x";
    const struct {
        std::string dest_dir, error;
    } cases[] = {
        {file, "Invalid value for 'DEST_DIR': Directory " + Core::repr(file) + " is a file."},
        {"", "Invalid value for 'DEST_DIR': Directory '' is an empty path."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dest_dir);
        auto result = run_veruvizaver({"extract", c.dest_dir});
        EXPECT_EQ(result.out, usage_failure(kExtractUsage, "veruvizaver extract --help", c.error));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, 2);
    }
}

TEST(Program, DebugDescribesAUsageFailureWithItsMessage) {
    test_support::TempDir dir;
    std::string file = (dir.path() / "x").string();
    std::ofstream(file) << "x";
    // The type is the class name expected in the description on standard error. It tells apart a
    // missing argument, a bad value and an unknown option; an unknown command has only the general
    // UsageError.
    const struct {
        std::vector<std::string> args;
        std::string type, message;
    } cases[] = {
        {{"extract"}, "MissingParameter", "Missing argument 'DEST_DIR'."},
        {{"extract", file},
         "BadParameter",
         "Invalid value for 'DEST_DIR': Directory " + Core::repr(file) + " is a file."},
        {{"extract", "D", "-v"}, "NoSuchOption", "No such option: -v"},
        {{"ext", "D"}, "UsageError", "No such command 'ext'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // -d belongs to the group and has to stand before the command. After it, the command would
        // take the flag for an option of its own and refuse it, as it does with -v.
        std::vector<std::string> args{"-d"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = run_veruvizaver(args);
        // Printed as without -d, then described as it leaves the program.
        EXPECT_NE(result.out.find("Error: " + c.message + "\n"), std::string::npos) << result.out;
        // The newline in front ties the type name to the beginning of a line, and ends_with()
        // below makes this the last thing written to standard error.
        const std::string last_line =
            "\nCore::CmdLine::toolkit::" + c.type + ": " + c.message + "\n";
        EXPECT_TRUE(result.err.ends_with(last_line)) << result.err;
        // With -d the failure leaves the program as an exception, so the exit code is 1 and not
        // the 2 that the same arguments give without it.
        EXPECT_EQ(result.exit_code, 1);
    }
}

TEST(Program, FlagValuesFromTheEnvironment) {
    // A value from the environment is checked like one from the command line. The message names
    // the flag in both its spellings, not the variable.
    auto bad = run_veruvizaver({"nop"}, RunOptions{.env = {{"VERUVIZAVER_VERBOSE", "maybe"}}});
    EXPECT_EQ(bad.out, usage_failure(kGroupUsage, "veruvizaver -h",
                                     "Invalid value for '--verbose' / '-v': 'maybe' is not a valid "
                                     "boolean."));
    EXPECT_EQ(bad.exit_code, 2);
    // Both true and false words are accepted, in upper, lower or mixed case.
    for (const char* word : {"1", "0", "TRUE", "false", "Yes", "no", "ON", "off"}) {
        SCOPED_TRACE(word);
        auto ok = run_veruvizaver({"nop"}, RunOptions{.env = {{"VERUVIZAVER_VERBOSE", word}}});
        EXPECT_EQ(ok.exit_code, 0);
        // Searches for the text instead of comparing the whole output, because a true word may add
        // the invocation lines that -v prints before it.
        EXPECT_NE(ok.out.find("Doing nothing"), std::string::npos);
    }
}

TEST(Program, CommandsRunByFullNameOrUniqueAdvancedPrefix) {
    // Besides the full name, "n" and "no" are enough because no other advanced command begins with
    // them.
    for (const char* name : {"nop", "n", "no"}) {
        SCOPED_TRACE(name);
        auto result = run_veruvizaver({name});
        EXPECT_EQ(result.out, "Doing nothing\n");
        EXPECT_EQ(result.exit_code, 0);
    }
    // "r" is the one advanced command beginning with r.
    auto stop = run_veruvizaver({"r"});
    // The command fails by design, so exit code 1 together with the exception's name shows that
    // "r" reached raise-stop-and-explore.
    EXPECT_EQ(stop.exit_code, 1);
    EXPECT_NE(stop.err.find("StopAndExplore"), std::string::npos);
}

TEST(Program, BasicHelp) {
    // Comparing the complete text also checks what basic help leaves out: the logging options and
    // the advanced commands such as nop must not be listed.
    const std::string expected =
        "Usage: veruvizaver [OPTIONS] COMMAND [ARGS]...\n"
        "\n"
        "Options:\n"
        "\n"
        "  -v, --verbose / --no-verbose  Enable additional output.\n"
        "  -q, --quiet / --no-quiet      Suppress output.\n"
        "  -d, --debug / --no-debug      Show debug info.\n"
        "  --advanced-help               Show advanced help message and exit.\n"
        "  -h, --help                    Show this message and exit.\n"
        "\n"
        "Commands:\n"
        "\n"
        "  extract  Extract Tessel binaries\n"
        "\n"
        "  Use 'veruvizaver COMMAND --help' to get help for COMMAND.\n";
    // The empty list is a run without any arguments, which counts as a request for help and
    // succeeds. A flag without a command, such as -v alone, is a usage failure instead.
    for (auto args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        auto result = run_veruvizaver(args);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.exit_code, 0);
    }
}

TEST(Program, AdvancedHelp) {
    auto result = run_veruvizaver({"--advanced-help"});
    EXPECT_EQ(result.exit_code, 0);
    const std::string& out = result.out;
    // Gives the first position of a text in the help and records a failure if it is missing.
    // ASSERT cannot be used in a function that returns a value, so the test goes on with npos, the
    // largest size_t, and the order checks below may then fail as well.
    auto at = [&](const std::string& text) {
        size_t pos = out.find(text);
        EXPECT_NE(pos, std::string::npos) << text;
        return pos;
    };
    // Sections in order, each heading followed by an empty line.
    size_t options = at("Options:\n\n");
    size_t advanced = at("Advanced options:\n\n");
    size_t commands = at("Commands:\n\n  extract  Extract Tessel binaries\n");
    size_t advanced_commands =
        at("Advanced commands:\n\n"
           "  nop                     Don't do anything\n"
           "  force-error             Raise test exception\n"
           "  force-user-error        Raise test exception\n"
           "  raise-stop-and-explore  Raise StopAndExplore exception\n");
    size_t epilog = at("  Use 'veruvizaver COMMAND --help' to get help for COMMAND.\n");
    // Four comparisons of neighbours are enough to fix the order of all five places.
    EXPECT_LT(options, advanced);
    EXPECT_LT(advanced, commands);
    EXPECT_LT(commands, advanced_commands);
    EXPECT_LT(advanced_commands, epilog);
    // Advanced texts replace the basic ones.
    at("  -v, --verbose / --no-verbose  Enable additional output and set logging\n"
       "                                level to INFO.\n");
    at("  --advanced-help               Show this message and exit.\n");
    at("  -h, --help                    Show basic help message and exit.\n");
    // The check ends at the wrapped line's newline, so what the help goes on to say about the
    // default file is left open.
    at("  --logging-config FILE   Configure logging with FILE (YAML format).\n\n"
       "                          If not given, logging configuration file is\n");
    at("  --log-file FILE         Set log file name to be used in logging\n"
       "                          configuration file with `${CLI_LOG_FILENAME}`.\n");
    at("  --debug-logging-config  Show details of logging configuration.\n");
    // The full stop makes this the basic wording. The advanced text goes on with "and set logging"
    // and so does not match.
    EXPECT_EQ(out.find("Enable additional output.\n"), std::string::npos);
}

TEST(Program, CommandHelp) {
    // --help is handled before the missing DEST_DIR is noticed: the same command without it is a
    // usage failure with code 2. Only --help is listed, in line with -h being refused by extract.
    auto result = run_veruvizaver({"extract", "--help"});
    EXPECT_EQ(result.out,
              "Usage: veruvizaver extract [OPTIONS] DEST_DIR\n"
              "\n"
              "  Extract Tessel binaries to DEST_DIR\n"
              "\n"
              "Options:\n"
              "\n"
              "  --help  Show this message and exit.\n");
    EXPECT_EQ(result.exit_code, 0);
}

TEST(Program, UserErrorIsBrightRedOnATerminalAndPlainWhenPiped) {
    auto piped = run_veruvizaver({"force-user-error"});
    EXPECT_EQ(piped.out, "Test UserError\n");
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.exit_code, 1);

    auto terminal =
        run_veruvizaver({"force-user-error"}, RunOptions{.env = {{"VYR_STDOUT_IS_TERMINAL", "1"}}});
    // The sequences set red (31) and then bold (1), and the reset comes before the newline, so the
    // line end itself is not coloured.
    EXPECT_EQ(terminal.out, "\x1b[31m\x1b[1mTest UserError\x1b[0m\n");
    EXPECT_EQ(terminal.exit_code, 1);

    // NO_COLOR wins over the terminal setting and removes the bold as well as the red, leaving the
    // same bytes as in the piped run.
    auto no_color =
        run_veruvizaver({"force-user-error"},
                        RunOptions{.env = {{"VYR_STDOUT_IS_TERMINAL", "1"}, {"NO_COLOR", "1"}}});
    EXPECT_EQ(no_color.out, "Test UserError\n");
}

TEST(Program, DebugReportsAUserErrorTwiceThenLeavesAsInternalFailure) {
    auto result = run_veruvizaver({"-d", "force-user-error"});
    // Each layer prints the message and logs it (with DEBUG on, to standard
    // output as well).
    std::istringstream lines(result.out);
    // The two counts keep printed messages and log records apart. A printed message is the whole
    // line, while a record has the date, time and thread in front, so it is recognised by its end.
    // Each comparison adds 0 or 1, and one line cannot count for both.
    int printed = 0, logged = 0;
    for (std::string line; std::getline(lines, line);) {
        printed += line == "Test UserError";
        logged += line.ends_with(" veruvizaver.exception:ERROR: Test UserError");
    }
    EXPECT_EQ(printed, 2) << result.out;
    EXPECT_EQ(logged, 2) << result.out;
    // After both layers have reported it, the error still leaves the program and is described on
    // standard error with its type and the command function it came from.
    EXPECT_NE(result.err.find("Core::UserError: Test UserError"), std::string::npos);
    EXPECT_NE(result.err.find("force_user_error_command"), std::string::npos);
    EXPECT_EQ(result.exit_code, 1);
}

TEST(Program, InternalFailureDescribedOnStandardErrorOnly) {
    auto result = run_veruvizaver({"force-error"});
    // An error that is not a user error must leave standard output empty, so that a caller reading
    // the output does not take the report for a result.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Traceback (most recent call last):"), std::string::npos);
    EXPECT_NE(result.err.find("force_error_command"), std::string::npos);
    // The newline after the message checks that nothing is added to it on that line.
    EXPECT_NE(result.err.find("Core::Error: Test Exception\n"), std::string::npos);
    EXPECT_EQ(result.exit_code, 1);
}

}  // namespace
