/*
 * Checks how a logging document held in a Mapping becomes working loggers, handlers, formatters
 * and filters. The successful cases apply a document with dictConfig, then log through a named
 * logger and compare the stream or file, or look at the loggers themselves. The failing cases
 * compare the error's text and, where an entry of the document is to blame, also the cause it
 * carries. Documents that refer to the process-wide level need set_logging_level to run before
 * dictConfig.
 */
#include "Core/Logging/dict_config.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "Core/Logging/Logging.hpp"
#include "Core/Logging/handler.hpp"
#include "Core/Logging/logging_scope.hpp"
#include "Core/console_stream.hpp"
#include "logging_fixture.hpp"

namespace Core::Logging {
namespace {

using DictConfig = testing::RootLoggingTest;

// Naming the type makes clear which kind of Value a braced list becomes: list({"console"}) is a
// sequence of one item.
Sequence list(std::initializer_list<Value> items) { return Sequence(items); }

/// The shape of the program's built-in logging document.
Mapping default_like_document(const char* console_formatter) {
    // Only the console's formatter varies; both formatters are defined either way. The filters
    // supply what the formats read: "indent" is used by the prefix of "raw", and "color_levelname"
    // by the format of "detailed". Without its filter a format would refer to a field the record
    // does not have.
    return Mapping{
        {"version", 1},
        {"disable_existing_loggers", false},
        {"root", Mapping{{"level", "ext://Core.Logging.level"}, {"handlers", list({"console"})}}},
        {"handlers",
         Mapping{{"console", Mapping{{"()", "stream_handler"},
                                     {"stream", "ext://stdout"},
                                     {"formatter", console_formatter},
                                     {"filters", list({"add_logging_indent_filter",
                                                       "add_color_level_name_filter"})}}}}},
        {"formatters",
         Mapping{
             {"raw", Mapping{{"()", "ext://Core.Logging.PrefixedFormatter"},
                             {"prefix", "%(indent)s"},
                             {"format", "%(message)s"}}},
             {"detailed",
              Mapping{{"datefmt", "%Y-%m-%d %H:%M:%S"},
                      {"format",
                       "[%(asctime)s] %(thread)6d %(name)s:%(color_levelname)s: %(message)s"}}}}},
        {"filters", Mapping{{"add_logging_indent_filter",
                             Mapping{{"()", "ext://Core.Logging.AddLoggingScopeIndentFilter"},
                                     {"record_field", "indent"},
                                     {"indent", "  "}}},
                            {"add_color_level_name_filter",
                             Mapping{{"()", "ext://Core.Logging.AddColorLevelNameFilter"},
                                     {"record_field", "color_levelname"}}}}},
        {"loggers", Mapping{{"Core.Logging.LoggingScope", Mapping{{"level", "CRITICAL"}}}}},
    };
}

TEST_F(DictConfig, BuiltInDocumentWithRawConsole) {
    set_logging_level("INFO");
    dictConfig(default_like_document("raw"));
    // Compared with level() and not with INFO, because a level fixed earlier in the process stays
    // in force.
    EXPECT_EQ(root_logger().level(), check_level(Value(*level())))
        << "ext://Core.Logging.level resolved";
    EXPECT_EQ(get_logger("Core.Logging.LoggingScope").level(), CRITICAL);

    CapturedStream out(stdout_stream(), true);
    Logger& log = get_logger("dict.raw");
    log.critical("top");
    {
        // The scopes are held in named variables so that they stay open until the block ends. Two
        // open scopes with an indent of two spaces give four, and the formatter puts them before
        // each line of the message, not just the first.
        auto nested = logging_scope.scope();
        auto deeper = logging_scope.scope();
        log.critical("two\nlines");
    }
    EXPECT_EQ(out.text(), "top\n    two\n    lines\n");
}

TEST_F(DictConfig, BuiltInDocumentWithDetailedConsole) {
    // The document refers to the process-wide level; each test runs alone.
    set_logging_level("INFO");
    dictConfig(default_like_document("detailed"));
    // Done after dictConfig, which sets the root level itself. The warning then passes even when
    // the process-wide level is a higher one.
    root_logger().setLevel(DEBUG);
    // Passing true keeps the colour codes in the captured text, which the check of the level name
    // needs.
    CapturedStream out(stdout_stream(), true);
    get_logger("dict.detailed").warning("careful");
    std::smatch m;
    // The match results point into this string, so it has to be a variable that outlives them.
    std::string text = out.text();
    ASSERT_TRUE(std::regex_match(
        text, m,
        std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] ( *\d+) dict\.detailed:(.*): careful\n)")))
        << text;
    // %6d pads the thread number on the left to at least six characters, so 42 would be matched as
    // four spaces and "42". A longer number makes the group longer.
    EXPECT_GE(m[1].length(), 6);
    EXPECT_EQ(m[2], "\x1b[33;1mWARNING\x1b[0m");
}

TEST_F(DictConfig, FactoryArgumentsReferencesAndFileHandlers) {
    std::string name = ::testing::TempDir() + "dict-config-test.log";
    // Removes a file left by an earlier run, so that the text read below can only come from this
    // one.
    std::remove(name.c_str());
    dictConfig(Mapping{
        {"version", 1},
        {"formatters", Mapping{{"short", Mapping{{"format", "%(short)s|%(message)s"}}}}},
        {"filters", Mapping{{"shortcut", Mapping{{"()", "Core.Logging.AddLoggerNameShortcutFilter"},
                                                 {"record_field", "short"},
                                                 {"part_count", 1}}}}},
        {"handlers", Mapping{{"file", Mapping{{"()", "ext://file_handler"},
                                              {"filename", name},
                                              {"mode", "w"},
                                              {"level", "INFO"},
                                              {"formatter", "short"},
                                              {"filters", list({"shortcut"})}}}}},
        {"loggers", Mapping{{"dict.files", Mapping{{"level", "DEBUG"},
                                                   {"handlers", list({"file"})},
                                                   {"propagate", false}}}}},
    });
    Logger& log = get_logger("dict.files");
    EXPECT_FALSE(log.propagate);
    ASSERT_EQ(log.handlers().size(), 1u);
    // A handler gets its key in the document as its name.
    EXPECT_EQ(log.handlers()[0]->get_name(), "file");
    log.debug("below the handler's level");
    log.info("kept");
    // The handler is still open and has not been flushed by the test, so the record must have
    // reached the file by the time info() returned.
    std::FILE* f = std::fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[64] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    // With a part count of 1 only the last part of "dict.files" is kept, and "..." stands for what
    // was cut off.
    EXPECT_EQ(std::string(buffer, n), "...files|kept\n");
    std::remove(name.c_str());
}

TEST_F(DictConfig, ExistingLoggersAreDisabledUnlessKeptOrBelowANamedOne) {
    Logger& other = get_logger("dict.existing.other");
    Logger& named = get_logger("dict.existing.named");
    Logger& child = get_logger("dict.existing.named.child");
    // The child gets a level and a propagate value that differ from the defaults, so that the
    // reset checked below can be seen.
    child.setLevel(ERROR);
    child.propagate = false;
    Mapping config{{"version", 1},
                   {"loggers", Mapping{{"dict.existing.named", Mapping{{"level", "INFO"}}}}}};

    dictConfig(config);
    EXPECT_TRUE(other.disabled) << "disable_existing_loggers defaults to true";
    EXPECT_FALSE(named.disabled);
    EXPECT_FALSE(child.disabled);
    EXPECT_EQ(child.level(), NOTSET) << "a logger below a named one is reset";
    EXPECT_TRUE(child.propagate);

    config.set("disable_existing_loggers", false);
    // Applying the document again with the setting turned off does more than spare the loggers: it
    // enables one that the first run had disabled.
    dictConfig(config);
    EXPECT_FALSE(other.disabled);
}

// A document that must be refused, with the text of the error that names the entry and the text of
// the underlying cause.
struct Broken {
    const char* what;
    Mapping config;
    std::string message;
    std::string cause;
};

TEST_F(DictConfig, FailuresNameTheEntry) {
    // Wraps a single entry as handler 'h'. No logger refers to it, so these cases also show that a
    // handler is built, and can fail, without being used.
    auto handler = [](Mapping entry) {
        return Mapping{{"version", 1}, {"handlers", Mapping{{"h", std::move(entry)}}}};
    };
    const Broken cases[] = {
        {"unknown factory", handler(Mapping{{"()", "no_such_factory"}}),
         "Unable to configure handler 'h'", "Cannot resolve 'no_such_factory': no such name"},
        {"unknown ext factory", handler(Mapping{{"()", "ext://Core.Logging.Nope"}}),
         "Unable to configure handler 'h'", "Cannot resolve 'Core.Logging.Nope': no such name"},
        {"unknown reference", handler(Mapping{{"()", "stream_handler"}, {"stream", "ext://nope"}}),
         "Unable to configure handler 'h'", "Cannot resolve 'nope': no such name"},
        {"not a factory", handler(Mapping{{"()", "ext://stdout"}}),
         "Unable to configure handler 'h'", "'stdout' is a stream, not a factory"},
        {"formatter id", handler(Mapping{{"()", "stream_handler"}, {"formatter", "missing"}}),
         "Unable to configure handler 'h'", "Unable to set formatter 'missing'"},
        {"filter id", handler(Mapping{{"()", "stream_handler"}, {"filters", list({"missing"})}}),
         "Unable to configure handler 'h'", "Unable to add filter 'missing'"},
        {"unexpected argument",
         handler(Mapping{{"()", "stream_handler"}, {"strem", "ext://stdout"}}),
         "Unable to configure handler 'h'",
         "stream_handler() got an unexpected keyword argument 'strem'"},
        {"no factory", handler(Mapping{{"level", "INFO"}}), "Unable to configure handler 'h'",
         "the handler names no factory ('()')"},
        {"missing argument",
         Mapping{
             {"version", 1},
             {"formatters", Mapping{{"f", Mapping{{"()", "ext://Core.Logging.PrefixedFormatter"},
                                                  {"format", "%(message)s"}}}}}},
         "Unable to configure formatter 'f'",
         "PrefixedFormatter() missing required argument: 'prefix'"},
        {"non-integer part count",
         Mapping{{"version", 1},
                 {"filters",
                  Mapping{{"f", Mapping{{"()", "ext://Core.Logging.AddLoggerNameShortcutFilter"},
                                        {"record_field", "s"},
                                        {"part_count", "2"}}}}}},
         "Unable to configure filter 'f'", "part_count must be an integer, not str"},
        {"handler id",
         Mapping{{"version", 1},
                 {"loggers", Mapping{{"dict.broken", Mapping{{"handlers", list({"nope"})}}}}}},
         "Unable to configure logger 'dict.broken'", "Unable to add handler 'nope'"},
        {"level", Mapping{{"version", 1}, {"root", Mapping{{"level", "LOUD"}}}},
         "Unable to configure root logger", "Unknown level: 'LOUD'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            dictConfig(c.config);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no failure";
        } catch (const ConfigurationError& e) {
            EXPECT_EQ(e.what(), c.message);
            // The outer message tells only which entry failed, so the reason has to be compared
            // through the cause.
            EXPECT_EQ(error_text(e.cause()), c.cause);
        }
    }
}

TEST_F(DictConfig, VersionIsRequiredAndMustBeOne) {
    // The version concerns the document as a whole, so the error is a ValueError whose own text
    // gives the reason and names no entry.
    try {
        dictConfig(Mapping{{"version", 2}});
        FAIL() << "no failure";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "Unsupported version: 2");
    }
    try {
        dictConfig(Mapping{});
        FAIL() << "no failure";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "dictionary doesn't specify a version");
    }
}

}  // namespace
}  // namespace Core::Logging
