// Logging configured for a run: the level, the default document with its
// sources, the search for a document, reading and substituting it, the
// messages of every step and the failures of each.
#include "Core/Logging/configure_logging.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Core/App/config.hpp"
#include "Core/App/types.hpp"
#include "Core/Inspect/src_info.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/Logging/dict_config.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/UserError.hpp"
#include "Core/console_stream.hpp"
#include "Core/nested_error_messages.hpp"
#include "capture_handler.hpp"
#include "logging_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/user_dirs.hpp"

namespace Core::Logging {
namespace {

using test_support::ScopedEnv;
using test_support::TempDir;

// Becomes part of the file names the search looks for: the default run expects
// vvzcfgtest-logging.yaml and must find no such file.
constexpr const char* kApp = "vvzcfgtest";

// Without debug, verbose decides first: false gives CRITICAL whatever quiet says, and true gives
// INFO, or WARNING when quiet is set as well.
TEST(LoggingLevelByCliOptions, DebugWinsAndQuietOnlyLowersVerbose) {
    struct Case {
        bool debug, quiet, verbose;
        const char* level;
    } cases[] = {
        {false, false, false, "CRITICAL"}, {false, true, false, "CRITICAL"},
        {false, false, true, "INFO"},      {false, true, true, "WARNING"},
        {true, false, false, "DEBUG"},     {true, true, true, "DEBUG"},
        {true, true, false, "DEBUG"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logging_level_by_cli_options(c.debug, c.quiet, c.verbose), c.level)
            << c.debug << c.quiet << c.verbose;
    }
}

std::string source_of(const Value& cfg, const App::CfgPath& path) {
    auto entry = App::config_source(cfg)->lookup(path);
    if (!entry || !*entry) return "<none>";
    return (*entry)->str();
}

TEST(DefaultLoggingConfig, EveryValueIsByDefaultButTheFormatterChosenByLevel) {
    for (const char* level : {"CRITICAL", "WARNING", "INFO", "DEBUG"}) {
        SCOPED_TRACE(level);
        const Value config = default_logging_config(level);
        // Asserted before the rest because the lookups below follow the pointer to the source
        // table without testing it.
        ASSERT_TRUE(App::is_config_dict(config));
        App::ensure_full_config_source(config);
        const App::CfgPath formatter{"handlers", "console", "formatter"};
        const bool debug = std::string(level) == "DEBUG";
        EXPECT_EQ(config.as_mapping()
                      .at("handlers")
                      .as_mapping()
                      .at("console")
                      .as_mapping()
                      .at("formatter"),
                  Value(debug ? "detailed" : "raw"));
        // For WARNING the source must read "computed from WARNING logging level". The choice made
        // for DEBUG counts as a plain default, although it is the one that differs from the other
        // levels.
        EXPECT_EQ(source_of(config, formatter),
                  debug ? "by default" : "computed from " + std::string(level) + " logging level");
        // Walks the source table itself rather than a fixed list of paths, so a value added to the
        // default document with another source fails here and is reported with its path.
        for (const auto& [path, source] : *App::config_source(config)) {
            if (path != formatter) {
                EXPECT_EQ(source->str(), "by default") << App::format_path(path);
            }
        }
    }
}

/// The process's per-user and machine-wide directories moved into a fresh
/// directory, and the messages of "Core.Logging.configure_logging" kept.
class ConfigureLogging : public testing::RootLoggingTest {
  protected:
    // Sets each variable of kFreshUserDirs to a path inside the temporary directory, so lookups of
    // user directories do not reach the real ones. The module's logger is set to DEBUG to keep the
    // messages of every step, and it is cut off from the root, whose handlers configure_logging
    // changes while it is being observed; otherwise these messages would mix with the captured
    // console output.
    void SetUp() override {
        for (const auto& [name, dir] : test_support::kFreshUserDirs) {
            env_.set(name, (temp_.path() / dir).string().c_str());
        }
        Logger& log = get_logger("Core.Logging.configure_logging");
        log.setLevel(DEBUG);
        log.propagate = false;
        log.addHandler(messages_);
    }
    // A logger is found again by its name and outlives the test, so the handler, the propagation
    // and the level set by SetUp are undone here. This must come before the next test adds its own
    // handler to the same logger.
    void TearDown() override {
        Logger& log = get_logger("Core.Logging.configure_logging");
        log.removeHandler(messages_);
        log.propagate = true;
        log.setLevel(NOTSET);
        RootLoggingTest::TearDown();
    }

    // make_preferred gives the platform's own separators, also inside names that contain slashes,
    // so the string form can be compared with paths in logged messages.
    std::filesystem::path dir(const std::string& name) const {
        return (temp_.path() / name).make_preferred();
    }

    /// Writes a logging document for the application into the directory
    /// `directory` of the fresh directory.
    std::filesystem::path write_document(const std::string& directory,
                                         const std::string& text) const {
        // With kApp the file name is vvzcfgtest-logging.yaml, the name the default search
        // announces in its messages.
        return temp_.write(directory + "/" + kApp + "-logging.yaml", text);
    }

    // Gives the messages in the order they were logged, without their colour codes, so that tests
    // can compare them with plain text. Nothing clears the records between two runs in one test,
    // so the result covers all runs so far, and back() belongs to the latest.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& seen : messages_->records)
            texts.push_back(TextTools::strip_ansi(seen.message));
        return texts;
    }
    /// Whether `message` was logged.
    bool logged(const std::string& message) const {
        // The stripped message must be equal as a whole; a part of it is not enough.
        const auto texts = messages();
        return std::find(texts.begin(), texts.end(), message) != texts.end();
    }

    // Members are destroyed in reverse order, so env_ goes before temp_, and the environment is
    // dealt with while the directory still exists.
    TempDir temp_;
    ScopedEnv env_;
    // Shared with the logger, so that TearDown can remove the very object that SetUp added while
    // the test still reads its records.
    std::shared_ptr<testing::CaptureHandler> messages_ =
        std::make_shared<testing::CaptureHandler>();
};

/// A document whose console writes "<tag>: message" to standard output.
std::string console_document(const std::string& tag) {
    // The tag lands inside a single-quoted YAML string, so it must not contain a single quote.
    // With the tag "found" the message "hello" is written as "found: hello". The root level is
    // DEBUG, which lets debug messages through whatever options the run is given.
    return "handlers:\n"
           "  console:\n"
           "    (): stream_handler\n"
           "    stream: ext://stdout\n"
           "    formatter: tagged\n"
           "formatters:\n"
           "  tagged:\n"
           "    format: '" +
           tag +
           ": %(message)s'\n"
           "root:\n"
           "  level: DEBUG\n"
           "  handlers: [console]\n";
}

TEST_F(ConfigureLogging, DefaultRunLogsEveryStepInOrder) {
    // Only verbose is set, which gives INFO. A log file name is given as well, so the run has no
    // need to compute one and goes straight on to the search for a document.
    configure_logging({.verbose = true, .log_file = dir("x.log"), .app_name = kApp});
    const std::vector<std::string> expected = {
        "Computing logging level by options: debug=False, quiet=False and verbose=True",
        "Computed logging level: INFO",
        "Setting global logging level to INFO. Logging config can use it by "
        "ext://Core.Logging.level",
        "Setting global logging file name to " + dir("x.log").string() +
            ". Logging config can use it by ${CLI_LOG_FILENAME}",
        "Computing logging configuration file with default algorithm",
        "Default logging configuration file name is vvzcfgtest-logging.yaml",
        "No logging configuration file found",
        "Using default logging configuration",
    };
    const auto seen = messages();
    // Two more messages follow the fixed list, the substitution table and the final configuration.
    // The size is asserted first because the indexing below relies on it.
    ASSERT_EQ(seen.size(), expected.size() + 2) << ::testing::PrintToString(seen);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i], expected[i]);
    // Only the beginning of the table is compared: HOME comes first, and its value is the moved
    // home directory in the quoted form made by repr.
    EXPECT_TRUE(seen[expected.size()].starts_with("Available substitutions:\n    ${HOME} -> " +
                                                  repr(dir("home").string()) + "\n"))
        << seen[expected.size()];
    EXPECT_EQ(
        seen.back(),
        "Final logging configuration:\n"
        "  disable_existing_loggers: false # by default\n"
        "  version: 1 # by default\n"
        "  root:\n"
        "      level: 'ext://Core.Logging.level' # by default\n"
        "      handlers:\n"
        "          - 'console' # by default\n"
        "  handlers:\n"
        "      console:\n"
        "          (): 'stream_handler' # by default\n"
        "          stream: 'ext://stdout' # by default\n"
        "          formatter: 'raw' # computed from INFO logging level\n"
        "          filters:\n"
        "              - 'add_logging_indent_filter' # by default\n"
        "              - 'add_color_level_name_filter' # by default\n"
        "  formatters:\n"
        "      raw:\n"
        "          (): 'ext://Core.Logging.PrefixedFormatter' # by default\n"
        "          prefix: '%(indent)s' # by default\n"
        "          format: '%(message)s' # by default\n"
        "      detailed:\n"
        "          datefmt: '%Y-%m-%d %H:%M:%S' # by default\n"
        "          format: '[%(asctime)s] %(thread)6d %(name)s:%(color_levelname)s: %(message)s' "
        "# by default\n"
        "  filters:\n"
        "      add_logging_indent_filter:\n"
        "          (): 'ext://Core.Logging.AddLoggingScopeIndentFilter' # by default\n"
        "          record_field: 'indent' # by default\n"
        "          indent: '  ' # by default\n"
        "      add_color_level_name_filter:\n"
        "          (): 'ext://Core.Logging.AddColorLevelNameFilter' # by default\n"
        "          record_field: 'color_levelname' # by default\n"
        "  loggers:\n"
        "      Core.Logging.LoggingScope:\n"
        "          level: 'CRITICAL' # by default");
}

TEST_F(ConfigureLogging, TheLastFileFoundIsReadAndNoOther) {
    // The hidden subdirectory of the home directory comes before the user
    // configuration directory; its broken document is never read.
    write_document("home/." + std::string(kApp), "handlers: [\n");
    const auto found =
        write_document(test_support::app_config_dir(test_support::kFreshLayout.user_config, kApp),
                       console_document("found"));
    // One capture spans both runs, so the second comparison contains the first run's output as
    // well.
    CapturedStream out(stdout_stream(), false);
    configure_logging({.app_name = kApp});
    // No option is given, so the computed level is CRITICAL. The debug message still appears
    // because the document sets the root level to DEBUG by itself.
    get_logger("t.configure").debug("hello");
    EXPECT_EQ(out.text(), "found: hello\n");
    EXPECT_TRUE(logged("Computed logging configuration file: " + found.string()));
    EXPECT_TRUE(logged("Reading logging configuration from " + found.string()));
    EXPECT_FALSE(logged("Using default logging configuration"));
    // A document given by name wins over the one found.
    const auto given = temp_.write("given.yaml", console_document("given"));
    configure_logging({.logging_config_file = given, .app_name = kApp});
    get_logger("t.configure").debug("again");
    // The second run must replace the console handler of the first. If the old one stayed, "found:
    // again" would be written too.
    EXPECT_EQ(out.text(), "found: hello\ngiven: again\n");
}

TEST_F(ConfigureLogging, AGivenFileThatIsNotThereGivesTheDefaultQuietly) {
    const auto missing = dir("missing.yaml");
    // A file given by name replaces the search, so it is reported as the computed file even though
    // it does not exist, and the messages of the search do not appear. Its absence raises no
    // error; the run goes on with the default document.
    configure_logging({.logging_config_file = missing, .app_name = kApp});
    EXPECT_TRUE(logged("Computed logging configuration file: " + missing.string()));
    EXPECT_TRUE(logged("Using default logging configuration"));
    EXPECT_FALSE(logged("No logging configuration file found"));
    EXPECT_FALSE(logged("Computing logging configuration file with default algorithm"));
}

TEST_F(ConfigureLogging, FinalConfigurationNamesTheSourceOfEveryValue) {
    const auto file = temp_.write("logging.yaml",
                                  "root:\n"
                                  "  level: ERROR\n");
    // The file sets nothing but the root level. The two top-level settings in the expected text,
    // version and disable_existing_loggers, are filled in and marked as defaults, while handlers
    // and formatters of the default document are not merged in.
    configure_logging({.logging_config_file = file, .app_name = kApp});
    const std::string final_message = messages().back();
    const std::string from = "from " + file.string();
    // The position is that of the value, not of its key. In the second line two spaces, "level:"
    // and one more space make nine characters, so ERROR starts at column 10, hence ":2:10".
    EXPECT_EQ(final_message,
              "Final logging configuration:\n"
              "  disable_existing_loggers: false # by default\n"
              "  version: 1 # by default\n"
              "  root:\n"
              "      level: 'ERROR' # " +
                  from + ":2:10");
    // The text is coloured; the colours are removed where the stream is no
    // terminal.
    EXPECT_NE(messages_->records.back().message, final_message);
}

TEST_F(ConfigureLogging, OnlyFilenameValuesAreSubstituted) {
    // ${USER_LOG_DIR} stands for this directory, which is made before the document that puts a
    // file into it is applied.
    std::filesystem::create_directories(dir(test_support::kFreshLayout.user_log));
    // The same placeholder is used twice, once in the filename and once in the format, so that one
    // document shows both the replaced and the untouched case.
    const auto file = temp_.write("logging.yaml",
                                  "handlers:\n"
                                  "  file:\n"
                                  "    (): file_handler\n"
                                  "    filename: ${USER_LOG_DIR}/${APP_NAME}.log\n"
                                  "    formatter: plain\n"
                                  "formatters:\n"
                                  "  plain:\n"
                                  "    format: '${USER_LOG_DIR} %(message)s'\n"
                                  "root:\n"
                                  "  level: INFO\n"
                                  "  handlers: [file]\n");
    configure_logging({.logging_config_file = file, .app_name = kApp});
    get_logger("t.configure").info("into the file");
    // The handlers stay open here, so flushing is what brings the text into the file before it is
    // read.
    for (const auto& h : root_logger().handlers()) h->flush();
    // The format keeps its placeholder letter for letter, so the line starts with
    // "${USER_LOG_DIR}" and not with a directory.
    EXPECT_EQ(
        TempDir::read_file(dir(test_support::kFreshLayout.user_log) / (std::string(kApp) + ".log")),
        "${USER_LOG_DIR} into the file\n");
    const std::string final_message = messages().back();
    // The final configuration shows the filename after substitution but still names the document
    // as its source. The "/" before the file name comes from the document's own text, so it stays
    // a slash even where the directory is written with other separators.
    EXPECT_NE(final_message.find("filename: '" + dir(test_support::kFreshLayout.user_log).string() +
                                 "/" + kApp + ".log' # from "),
              std::string::npos)
        << final_message;
}

TEST_F(ConfigureLogging, SubstitutionTableAndCustomSubstitutions) {
    // The log file name is set once per process: by this test or an earlier one.
    set_log_filename(dir("cli.log"));
    ASSERT_TRUE(log_filename().has_value());
    const Mapping table = logging_substitutions("app", std::string(), "2.0");
    std::vector<std::string> names;
    for (const auto& [name, value] : table) {
        names.push_back(name.as_text());
        // Each value has to be text because it is inserted into a filename string.
        EXPECT_TRUE(value.is_text()) << name.as_text();
    }
    // The comparison covers the order as well as the names. HOME at the front agrees with the
    // table that the default run logs.
    EXPECT_EQ(names, (std::vector<std::string>{"HOME", "EXE_DIR", "USER_DIR", "USER_DATA_DIR",
                                               "USER_CONFIG_DIR", "USER_CACHE_DIR", "SITE_DATA_DIR",
                                               "SITE_CONFIG_DIR", "USER_LOG_DIR",
                                               "CLI_LOG_FILENAME", "APP_NAME", "APP_VERSION"}));
    EXPECT_EQ(table.at("USER_LOG_DIR"), Value(dir(test_support::kFreshLayout.user_log).string()));
    EXPECT_EQ(table.at("USER_CONFIG_DIR"),
              Value(dir(test_support::kFreshLayout.user_config).string()));
    // Compared with log_filename() and not with "cli.log", because an earlier test in the same
    // process may have fixed another name.
    EXPECT_EQ(table.at("CLI_LOG_FILENAME").as_text(), *log_filename());

    // The result is the custom value being replaced, not the built-in one, so the first call gives
    // nullopt although HOME is already in the table. The values go from /custom/home to
    // /custom/other and back, which leaves /custom/home for the check below.
    EXPECT_EQ(set_substitution("HOME", "/custom/home"), std::nullopt);
    EXPECT_EQ(set_substitution("HOME", "/custom/other"), Value("/custom/home"));
    EXPECT_EQ(set_substitution("HOME", "/custom/home"), Value("/custom/other"));
    const Mapping custom = logging_substitutions("app");
    EXPECT_EQ(custom.at("HOME"), Value("/custom/home"));
    // A custom value for HOME must leave the name at the front of the table, not append it at the
    // end.
    EXPECT_EQ(custom.begin()->first, Value("HOME"));
}

TEST_F(ConfigureLogging, CustomFunctionsAreDescribedByTheirDeclaration) {
    const auto document = temp_.write("computed.yaml", console_document("computed"));
    // Returning nullopt means that the function has no answer. The run then logs "None" as the
    // computed log file and falls back to the default algorithm, as the messages checked below
    // show.
    const GetFileFunction no_log_file =
        [](const std::string&, const std::optional<std::string>&,
           const std::optional<std::string>&) -> std::optional<std::string> {
        return std::nullopt;
    };
    // The checks inside run only when configure_logging calls the function; the output "computed:
    // x" further down proves that it did. The author arrives as given in app_author, and the
    // version, which was not given, arrives as nullopt.
    const GetFileFunction logging_cfg =
        [&](const std::string& app, const std::optional<std::string>& author,
            const std::optional<std::string>& version) -> std::optional<std::string> {
        EXPECT_EQ(app, kApp);
        EXPECT_EQ(author, "me");
        EXPECT_EQ(version, std::nullopt);
        return document.string();
    };
    CapturedStream out(stdout_stream(), false);
    configure_logging({.get_logging_cfg = logging_cfg,
                       .get_log_file = no_log_file,
                       .app_name = kApp,
                       .app_author = "me"});
    get_logger("t.configure").debug("x");
    EXPECT_EQ(out.text(), "computed: x\n");
    // The argument is a std::function, but the description has to name the function declared in
    // this test and not the wrapper type around it.
    const std::string log_function = Inspect::func_decl_src_info(no_log_file).str();
    EXPECT_EQ(log_function.find("std::function"), std::string::npos) << log_function;
    EXPECT_TRUE(logged("Computing log file with custom function " + log_function));
    EXPECT_TRUE(logged("Computed log file: None"));
    EXPECT_TRUE(logged("Computing log file with default algorithm"));
    EXPECT_TRUE(logged("Computing logging configuration file with custom function " +
                       Inspect::func_decl_src_info(logging_cfg).str()));
    EXPECT_TRUE(logged("Computed config file: " + document.string()));
}

// Each stage fails with its own type: text that is no valid YAML gives UserError, an entry that
// cannot be built gives ConfigurationError, and an unknown placeholder gives KeyError.
TEST_F(ConfigureLogging, FailuresOfReadingSubstitutingAndApplying) {
    {
        SCOPED_TRACE("YAML syntax error");
        const auto file = temp_.write("broken.yaml", "root:\n  level: [INFO\n");
        try {
            configure_logging({.logging_config_file = file, .app_name = kApp});
            FAIL() << "no failure";
        } catch (const UserError&) {
            std::vector<std::string> lines;
            // The chain is read from the exception being handled, so this call has to stay inside
            // the catch block. The outermost message comes first: the file, then the parsing step,
            // and last the parser's own error with the position.
            for (const Value& line : nested_error_messages(std::current_exception()))
                lines.push_back(to_string(line));
            ASSERT_GE(lines.size(), 3u) << ::testing::PrintToString(lines);
            EXPECT_EQ(lines[0], "while reading logging configuration file " + file.string());
            EXPECT_EQ(lines[1], "while parsing YAML");
            EXPECT_NE(lines.back().find("line 3, column 1"), std::string::npos) << lines.back();
        }
    }
    struct Case {
        const char* name;
        std::string document;
        std::string message;
    } cases[] = {
        {"unknown factory", "handlers:\n  h:\n    (): no.such.Factory\n",
         "Unable to configure handler 'h'"},
        {"unknown argument", "handlers:\n  h:\n    (): stream_handler\n    colour: 1\n",
         "Unable to configure handler 'h'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same bad.yaml, so a case never sees the document of the one
        // before.
        const auto file = temp_.write("bad.yaml", c.document);
        // EXPECT_THROW checks only the type. The inner catch therefore compares the text first and
        // rethrows, so that the outer check still sees the exception.
        EXPECT_THROW(
            {
                try {
                    configure_logging({.logging_config_file = file, .app_name = kApp});
                } catch (const ConfigurationError& e) {
                    EXPECT_EQ(std::string(e.what()), c.message);
                    throw;
                }
            },
            ConfigurationError);
    }
    {
        SCOPED_TRACE("unknown placeholder");
        const auto file =
            temp_.write("placeholder.yaml",
                        "handlers:\n  h:\n    (): file_handler\n    filename: ${NOPE}/x.log\n");
        // The placeholder stands in a filename, where substitution takes place. An unknown name
        // stops the run; it is neither left in the path nor replaced by nothing.
        EXPECT_THROW(configure_logging({.logging_config_file = file, .app_name = kApp}), KeyError);
    }
}

TEST_F(ConfigureLogging, SecondRunKeepsTheLevelButChoosesItsOwnFormatter) {
    // Whatever level a run fixed first stays; this test fixes it when none is.
    configure_logging({.verbose = true, .log_file = "first.log", .app_name = kApp});
    // Both values are copied after the first run and used for the comparisons below instead of
    // INFO and "first.log", because an earlier test in the process may have fixed them already.
    const std::string first_level = *level();
    const std::string first_file = *log_filename();

    CapturedStream out(stdout_stream(), false);
    configure_logging({.debug = true, .log_file = "second.log", .app_name = kApp});
    EXPECT_EQ(level(), first_level);
    EXPECT_EQ(log_filename(), first_file);
    EXPECT_EQ(root_logger().getEffectiveLevel(), level_number(first_level));
    // The console of the second run is `detailed`.
    get_logger("t.configure").critical("hello");
    // The message is logged as critical so that it passes whichever level was fixed first. Its
    // level name appears without colour codes because this capture drops them.
    EXPECT_NE(out.text().find(" t.configure:CRITICAL: hello\n"), std::string::npos) << out.text();
    // The detailed format opens with "[" and the time, while the raw one would begin with the
    // message. The formatter thus follows the DEBUG computed for this run, even though the global
    // level did not change.
    EXPECT_EQ(out.text().front(), '[') << out.text();
}

TEST_F(ConfigureLogging, RawConsoleWritesTheBareMessage) {
    CapturedStream out(stdout_stream(), false);
    configure_logging({.app_name = kApp});
    // Critical passes at whatever level the process already has. No logging scope is open, so the
    // indent prefix of the raw formatter adds nothing to the message.
    get_logger("t.configure").critical("plain");
    EXPECT_EQ(out.text(), "plain\n");
}

}  // namespace
}  // namespace Core::Logging
