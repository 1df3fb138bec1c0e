/*
 * Checks the filter that removes terminal escape sequences from log records, first on records
 * built by hand, then inside a whole logging document. The direct tests call the filter and read
 * the same record back, so they show that it edits the record in place. The last test has
 * dictConfig find the filter by its name, logs one message and compares the bytes that reached the
 * file.
 */
#include "Core/Logging/StripAnsiFilter.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Core/App/types.hpp"
#include "Core/Logging/dict_config.hpp"
#include "Core/Logging/levels.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/Logging/logger.hpp"
#include "logging_fixture.hpp"
#include "support/temp_dir.hpp"

namespace Core::Logging {
namespace {

TEST(StripAnsiFilter, RemovesEscapeSequencesFromTheTemplateOnly) {
    std::vector<Value> args{"\x1b[1mbold arg\x1b[0m"};
    LogRecord record("t", INFO, "\x1b[31;1mred\x1b[0m %s", args, std::source_location::current());
    EXPECT_TRUE(StripAnsiFilter().filter(record));
    EXPECT_EQ(record.msg(), "red %s");
    // The argument keeps its own escapes because the filter rewrites only the template, and
    // getMessage() puts the arguments in afterwards.
    EXPECT_EQ(record.getMessage(), "red \x1b[1mbold arg\x1b[0m");
}

TEST(StripAnsiFilter, HyperlinksBecomeTheirText) {
    // The two cases end their link sequences differently, the first with ESC and a backslash, the
    // second with BEL. In "u\alink" the BEL closes the address, so "link" is already the visible
    // text.
    const std::pair<std::string, std::string> cases[] = {
        {"\x1b]8;;editfile:///a.yaml:2:13\x1b\\/a.yaml:2:13\x1b]8;;\x1b\\ set", "/a.yaml:2:13 set"},
        {"\x1b]8;id=1;http://u\alink\x1b]8;;\a and \x1b[4mmore\x1b[0m", "link and more"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        LogRecord record("t", INFO, text, {}, std::source_location::current());
        EXPECT_TRUE(StripAnsiFilter().filter(record));
        EXPECT_EQ(record.msg(), expected);
    }
}

using StripAnsiFilterInDocument = testing::RootLoggingTest;

// A log file written through the filter named in a logging document holds
// the source of a configuration value as plain text, and nothing else.
TEST_F(StripAnsiFilterInDocument, LogFileHoldsTheConfigurationSourceAsPlainText) {
    test_support::TempDir dir;
    const std::string name = (dir.path() / "notes.log").string();
    dictConfig(Mapping{
        {"version", 1},
        {"disable_existing_loggers", false},
        {"formatters",
         Mapping{{"plain", Mapping{{"format", "%(levelname)s %(name)s: %(message)s"}}}}},
        {"filters", Mapping{{"no_escapes", Mapping{{"()", "ext://Core.Logging.StripAnsiFilter"}}}}},
        {"handlers", Mapping{{"file", Mapping{{"()", "ext://file_handler"},
                                              {"filename", name},
                                              {"formatter", "plain"},
                                              {"filters", Sequence{"no_escapes"}}}}}},
        {"root", Mapping{{"level", "INFO"}, {"handlers", Sequence{"file"}}}},
    });
    const App::FileConfigSource source("/home/me/.config/notes/notes.yaml", ":2:13");
    // The whole text is passed as the template, not as an argument, since that is the part the
    // filter cleans.
    get_logger("notes").info("Notebook /home/me/notes.txt (" + App::to_string(source) + ")");
    // Closing comes before the read, so the comparison does not depend on when a handler writes
    // out its buffer.
    for (const auto& handler : root_logger().handlers()) handler->close();

    std::ifstream file(name, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(written,
              "INFO notes: Notebook /home/me/notes.txt "
              "(from /home/me/.config/notes/notes.yaml:2:13)\n");
}

}  // namespace
}  // namespace Core::Logging
