// Logging as the flags configure it for a run of the program.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Core/value.hpp"
#include "support/bzip2.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"
#include "support/user_dirs.hpp"

namespace {

using test_support::run_veruvizaver;
using test_support::TempDir;

// Gives the two lines that the program prints for its own command line: a rule of dashes as long
// as the whole second line, then that line. For "veruvizaver -v nop" the second line is 14 + 18 =
// 32 characters, so 32 dashes come first. The caller passes the command line as the program prints
// it, with quotes already around an argument that has a space in it.
std::string invoked(const std::string& command_line) {
    const std::string line = "User invoked: " + command_line;
    return std::string(line.size(), '-') + "\n" + line + "\n";
}

TEST(ProgramLogging, LevelFromTheFlagsUnderTheDefaultConfiguration) {
    // Each case is compared with the complete output, so the table also fixes what must not
    // appear. -q empties the output even next to -v, and an argument with a space comes back in
    // double quotes so that the printed command line can be read again.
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
    // Matches the start of one detailed line up to the thread name, which is expected to be a
    // number with at least one space before it. Raw strings keep the backslashes for the regex.
    const std::string prefix = R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] +\d+ )";
    // The length goes into the pattern as a repeat count: the line has 14 + 21 = 35 characters, so
    // the rule must match -{35}. The text here and the one in the pattern below have to change
    // together.
    const std::string dashes =
        std::to_string(std::string("User invoked: veruvizaver -q -d nop").size());
    const std::regex expected(
        prefix + R"(veruvizaver\.cmdline:INFO: -{)" + dashes + R"(}\n)" + prefix +
        R"(veruvizaver\.cmdline:INFO: User invoked: veruvizaver -q -d nop\n)" + prefix +
        R"(veruvizaver\.entry-point\.nop:DEBUG: calling nop\(\*\*\{\}\)\n)");
    // regex_match has to cover the whole output, so a further line would fail the test. The three
    // lines are therefore all that -q -d prints, and "Doing nothing" is not among them.
    EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;
    EXPECT_EQ(result.exit_code, 0);
}

TEST(ProgramLogging, DebugLoggingConfigShowsTheStepsOnStandardError) {
    const auto result = run_veruvizaver({"--debug-logging-config", "nop"});
    // Standard output has to stay exactly what a plain run gives, because the details of the
    // configuration go to standard error.
    EXPECT_EQ(result.out, "Doing nothing\n");
    // With no level flag set, the computed level is CRITICAL, and that level in turn picks the
    // 'raw' formatter named in the last step. The list is in the order in which the steps must be
    // printed.
    const std::vector<std::string> steps = {
        "Core.CmdLine.configure_logging:DEBUG: Logging config file from CLI args: None\n",
        "Core.CmdLine.configure_logging:DEBUG: Application from prog_name: veruvizaver\n",
        "Core.Logging.configure_logging:DEBUG: Computing logging level by options: debug=False, "
        "quiet=False and "
        "verbose=False\n",
        "Core.Logging.configure_logging:DEBUG: Computed logging level: CRITICAL\n",
        "Core.Logging.configure_logging:DEBUG: Default logging configuration file name is "
        "veruvizaver-logging.yaml\n",
        "Core.Logging.configure_logging:DEBUG: Using default logging configuration\n",
        "Core.Logging.configure_logging:DEBUG: Final logging configuration:\n",
        "          formatter: 'raw' # computed from CRITICAL logging level\n",
    };
    // Each search starts where the previous match ended, so the steps must come in this order
    // without overlapping, while other lines may stand between them.
    std::size_t at = 0;
    for (const auto& step : steps) {
        const std::size_t found = result.err.find(step, at);
        // ASSERT and not EXPECT: after a failed search, npos plus the step's size would wrap round
        // to a small number, and the next searches would start from a meaningless place.
        ASSERT_NE(found, std::string::npos) << step << "\nin:\n" << result.err;
        at = found + step.size();
    }
}

TEST(ProgramLogging, LogFileOptionNamesTheProcessLogFile) {
    const auto result =
        run_veruvizaver({"--debug-logging-config", "--log-file", "/tmp/x.log", "nop"});
    EXPECT_NE(result.err.find(
                  "Setting global logging file name to /tmp/x.log. Logging config can use it by "
                  "${CLI_LOG_FILENAME}\n"),
              std::string::npos)
        << result.err;
    // Without the option: the per-user log directory of the application.
    TempDir state;
#ifdef _WIN32
    // The variable that decides the per-user log directory and the layout below it differ by
    // platform, so the two are chosen together. On Windows the name "veruvizaver" occurs twice in
    // the path before "Logs".
    const char* variable = "LOCALAPPDATA";
    const auto log_file = state.path() / "veruvizaver" / "veruvizaver" / "Logs" / "veruvizaver.log";
#else
    const char* variable = "XDG_STATE_HOME";
    const auto log_file = state.path() / "veruvizaver" / "log" / "veruvizaver.log";
#endif
    // Only the variable is pointed at the temporary directory, so the expected path is known
    // beforehand and does not depend on the account that runs the tests.
    const auto by_default = run_veruvizaver({"--debug-logging-config", "nop"},
                                            {.env = {{variable, state.path().string()}}});
    EXPECT_NE(by_default.err.find("Default log file is " + log_file.string()), std::string::npos)
        << by_default.err;
}

/// A home directory and XDG directories of their own for one test.
class LoggingDocuments : public ::testing::Test {
  protected:
    // Gives run options that keep a run inside temp_. Pass them to each run in a test of this
    // fixture, otherwise the program looks for documents and log directories in the places of the
    // account running the tests.
    test_support::RunOptions options() const {
        test_support::RunOptions run;
        for (const auto& [name, dir] : test_support::kFreshUserDirs) {
            run.env[name] = (temp_.path() / dir).string();
        }
        // The program also looks for its logging document in the current working directory, so
        // that has to be a fresh directory too. A document lying where the tests were started
        // could otherwise be picked up.
        run.cwd = temp_.path().string();
        return run;
    }
    /// A directory that the fresh directories give, with the system's separators.
    std::filesystem::path dir(const std::string& name) const {
        // The layout names use forward slashes. make_preferred() turns them into the system's
        // separators, so the text can be compared with paths that the program prints. It returns a
        // reference to the temporary path, which is copied into the result before the temporary
        // ends.
        return (temp_.path() / name).make_preferred();
    }
    /// The directory of the documents' log files: "veruvizaver" in the per-user
    /// log directory.
    std::filesystem::path log_dir() const {
        return dir(test_support::kFreshLayout.user_log) / "veruvizaver";
    }
    /// The name of the logging document in the per-user configuration
    /// directory of the program.
    static std::string user_document() {
        // The name does not include temp_'s own path. Tests hand it to temp_.write(), which puts
        // the document in place and gives back the path to compare with.
        return test_support::app_config_dir(test_support::kFreshLayout.user_config, "veruvizaver") +
               "/veruvizaver-logging.yaml";
    }

    // GoogleTest makes a new fixture object for each test, so documents and logs of one test are
    // not seen by another. Runs within one test share the directory.
    TempDir temp_;
};

/// A console with its own format and a compressed rotating log file in the
/// per-user log directory.
std::string realistic_document(const std::string& tag, const std::string& file_settings = "") {
    // The tag marks the console lines, so a test can tell which document was in use. It lands
    // inside a single-quoted YAML string. The file settings follow the last setting of the file
    // handler, so they need four spaces of indentation and a closing newline. One test quotes
    // positions in this text, such as 4:13 for the short format and 20:14 for 'console', so adding
    // or moving lines means changing those numbers.
    return "version: 1\n"
           "formatters:\n"
           "  short:\n"
           "    format: '" +
           tag +
           "> %(levelname)s %(message)s'\n"
           "  long:\n"
           "    format: '%(name)s | %(message)s'\n"
           "handlers:\n"
           "  console:\n"
           "    (): stream_handler\n"
           "    stream: ext://stdout\n"
           "    formatter: short\n"
           "  file:\n"
           "    (): Core.Logging.RotatingBz2FileHandler\n"
           "    filename: ${USER_LOG_DIR}/veruvizaver/x.log\n"
           "    maxBytes: 100000\n"
           "    backupCount: 3\n"
           "    formatter: long\n" +
           file_settings +
           "root:\n"
           "  level: ext://Core.Logging.level\n"
           "  handlers: [console, file]\n";
}

TEST_F(LoggingDocuments, AGivenDocumentLogsToTheConsoleAndTheCompressedFile) {
    const auto document = temp_.write("logging.yaml", realistic_document("doc"));
    const auto result =
        run_veruvizaver({"--logging-config", document.string(), "-v", "nop"}, options());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The path stands here without quotes, which matches the program's output only while it holds
    // nothing that the program would quote, such as a space.
    const std::string line =
        "User invoked: veruvizaver --logging-config " + document.string() + " -v nop";
    // "Doing nothing" has no "doc> INFO" in front and is missing from the file records below, so
    // it does not pass through the document's handlers.
    EXPECT_EQ(result.out, "doc> INFO " + std::string(line.size(), '-') + "\ndoc> INFO " + line +
                              "\nDoing nothing\n");
    const std::string records = "veruvizaver.cmdline | " + std::string(line.size(), '-') +
                                "\nveruvizaver.cmdline | " + line + "\n";
    // The same records must be in the plain file and in the compressed one beside it. The
    // compressed file has to unpack as it stands once the program has ended.
    EXPECT_EQ(TempDir::read_file(log_dir() / "x.log"), records);
    EXPECT_EQ(test_support::bzip2_decompress(log_dir() / "x.log.bz2"), records);
}

TEST_F(LoggingDocuments, ThePlainLogFileInTheDocumentsEncoding) {
    // The encoding line becomes one more setting of the file handler.
    const auto document =
        temp_.write("logging.yaml", realistic_document("doc", "    encoding: cp1250\n"));
    // The invocation line that the file gets carries "Žluť 𝄞".
    const auto result = run_veruvizaver({"--logging-config", document.string(), "--log-file",
                                         "\xc5\xbdlu\xc5\xa5 \xf0\x9d\x84\x9e.log", "-v", "nop"},
                                        options());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string plain = TempDir::read_file(log_dir() / "x.log");
    // In cp1250 the two accented letters are the single bytes 8E and 9D. The musical symbol has no
    // place in that code page and becomes a question mark instead of making the write fail.
    EXPECT_TRUE(plain.ends_with(" --log-file \"\x8elu\x9d ?.log\" -v nop\n")) << plain;
    const std::string compressed = test_support::bzip2_decompress(log_dir() / "x.log.bz2");
    // The compressed file keeps the UTF-8 bytes of the argument, so the encoding setting reaches
    // the plain file only and nothing is lost here.
    EXPECT_TRUE(
        compressed.ends_with(" --log-file \"\xc5\xbdlu\xc5\xa5 \xf0\x9d\x84\x9e.log\" -v nop\n"))
        << compressed;
}

TEST_F(LoggingDocuments, TheDocumentInTheUserConfigDirectoryIsFoundAndTheGivenOneWins) {
    // No option names this document, so the run can only get the "found>" prefix by searching the
    // user configuration directory.
    temp_.write(user_document(), realistic_document("found"));
    const auto found = run_veruvizaver({"-v", "nop"}, options());
    EXPECT_EQ(found.exit_code, 0) << found.err;
    EXPECT_NE(found.out.find("found> INFO User invoked: veruvizaver -v nop\n"), std::string::npos)
        << found.out;
    EXPECT_NE(TempDir::read_file(log_dir() / "x.log").find("| User invoked: veruvizaver -v nop\n"),
              std::string::npos);

    // The document written above stays in place, so this run has both to choose from.
    const auto document = temp_.write("given.yaml", realistic_document("given"));
    const auto given =
        run_veruvizaver({"--logging-config", document.string(), "-v", "nop"}, options());
    EXPECT_EQ(given.exit_code, 0) << given.err;
    EXPECT_NE(given.out.find("given> INFO User invoked:"), std::string::npos) << given.out;
    // The absence of the other prefix shows that the given document replaces the found one and is
    // not added to it.
    EXPECT_EQ(given.out.find("found>"), std::string::npos) << given.out;
}

TEST_F(LoggingDocuments, DebugLoggingConfigShowsTheSearchAndTheSourceOfEveryValue) {
    const auto document = temp_.write(user_document(), realistic_document("found"));
    const auto result = run_veruvizaver({"--debug-logging-config", "nop"}, options());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const std::string from = " # from " + document.string();
    const std::string log = "Core.Logging.configure_logging:DEBUG: ";
    // The steps follow the search: the site directory, the hit in the user directory, then the
    // working directory, which is still checked but has no such document. Paths in the
    // substitution list are printed through repr, those in the search messages as they are. A
    // value that the document does not set is marked "by default".
    const std::vector<std::string> steps = {
        log + "Default logging configuration file name is veruvizaver-logging.yaml\n",
        "Core.App.config:DEBUG: Checking site config directory (" +
            dir(test_support::app_config_dir(test_support::kFreshLayout.site_config, "veruvizaver"))
                .string() +
            ") for file veruvizaver-logging.yaml\n",
        "Core.App.config:DEBUG: Found file " + document.string() + "\n",
        "Core.App.config:DEBUG: Checking current working directory (" + temp_.path().string() +
            ") for file veruvizaver-logging.yaml\n",
        log + "Computed logging configuration file: " + document.string() + "\n",
        log + "Reading logging configuration from " + document.string() + "\n",
        log + "Available substitutions:\n    ${HOME} -> " +
            Core::repr(dir(test_support::kFreshLayout.home).string()) + "\n",
        "    ${USER_LOG_DIR} -> " + Core::repr(dir(test_support::kFreshLayout.user_log).string()) +
            "\n",
        "    ${APP_NAME} -> 'veruvizaver'\n",
        log +
            "Final logging configuration:\n"
            "  disable_existing_loggers: false # by default\n"
            "  version: 1" +
            from +
            ":1:10\n"
            "  formatters:\n"
            "      short:\n"
            "          format: 'found> %(levelname)s %(message)s'" +
            from + ":4:13\n",
        // The file name as substituted, before it is made absolute.
        "          filename: '" + dir(test_support::kFreshLayout.user_log).string() +
            "/veruvizaver/x.log'" + from +
            ":14:15\n"
            "          maxBytes: 100000" +
            from + ":15:15\n",
        "      handlers:\n"
        "          - 'console'" +
            from +
            ":20:14\n"
            "          - 'file'" +
            from + ":20:23\n",
    };
    std::size_t at = 0;
    for (const auto& step : steps) {
        const std::size_t found = result.err.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\nin:\n" << result.err;
        at = found + step.size();
    }
}

TEST_F(LoggingDocuments, FailuresOfTheDocument) {
    {
        SCOPED_TRACE("YAML syntax error: a user error naming the file, line and column");
        const auto document = temp_.write("broken.yaml", "version: 1\nroot:\n  level: [INFO\n");
        const auto result =
            run_veruvizaver({"--logging-config", document.string(), "nop"}, options());
        EXPECT_EQ(result.exit_code, 1);
        // A syntax error is reported on standard output as a user error. The handler failures
        // below share its exit code 1 but are described on standard error.
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("while reading logging configuration file " + document.string()),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("line 4, column 1"), std::string::npos) << result.out;
    }
    // Each case makes one edit to the realistic document, from one piece of text to another, and
    // names the cause that must be reported.
    struct Case {
        const char* name;
        std::string from, to;
        std::string message;
    } cases[] = {
        {"unknown factory", "Core.Logging.RotatingBz2FileHandler", "Core.Logging.NoSuchHandler",
         "Cannot resolve 'Core.Logging.NoSuchHandler': no such name"},
        {"argument the factory does not take", "    backupCount: 3\n",
         "    backupCount: 3\n    colour: red\n",
         "RotatingBz2FileHandler() got an unexpected keyword argument 'colour'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = realistic_document("x");
        // The piece to replace has to occur in the document: find() would otherwise give npos, and
        // replace() throws std::out_of_range for that. Only the first occurrence is changed.
        text.replace(text.find(c.from), c.from.size(), c.to);
        const auto document = temp_.write("bad.yaml", text);
        const auto result =
            run_veruvizaver({"--logging-config", document.string(), "nop"}, options());
        EXPECT_EQ(result.exit_code, 1);
        // The report has to name the handler being built as well as the cause, so that a user can
        // find the place in the document.
        EXPECT_NE(result.err.find("Unable to configure handler 'file'"), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST_F(LoggingDocuments, ALogDirectoryThatCannotBeMadeIsReported) {
    // The directory above the per-user log directory is a file, so no log
    // directory can be made in it.
    const std::string user_log = test_support::kFreshLayout.user_log;
    // Takes the part of the layout name before its first slash and writes a file there: for a name
    // like "a/b/c" that is a file "a".
    temp_.write(user_log.substr(0, user_log.find('/')), "not a directory");
    const auto document = temp_.write("logging.yaml", realistic_document("x"));
    const auto result = run_veruvizaver({"--logging-config", document.string(), "nop"}, options());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("Unable to configure handler 'file'"), std::string::npos)
        << result.err;
    // The message names the directory that was to be made, not the file that stands in its way.
    EXPECT_NE(result.err.find("Not a directory: '" + log_dir().string() + "'"), std::string::npos)
        << result.err;
    // The run ends while logging is being configured, so nop never gets to print its line.
    EXPECT_EQ(result.out, "");
}

}  // namespace
