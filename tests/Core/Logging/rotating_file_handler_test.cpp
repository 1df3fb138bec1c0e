/*
 * Checks when log files roll over by size, by logging records of known length and comparing the
 * text of the log file and its numbered backups. The early tests build a handler in a fresh
 * temporary directory, attach it through testing::logger_for and read the files back, so the
 * expected bytes can be worked out by hand. Two tests reach the handlers through dictConfig
 * instead, one for the settings that arrive and one for the error text. The last test sends four
 * threads through the plain and the bzip2 handler, then joins them and closes the handler before
 * it reads anything.
 */
#include "Core/Logging/rotating_file_handler.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "Core/Logging/dict_config.hpp"
#include "Core/Logging/formatter.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/Logging/rotating_bz2_file_handler.hpp"
#include "Core/error.hpp"
#include "capture_handler.hpp"
#include "logging_fixture.hpp"
#include "support/bzip2.hpp"
#include "support/temp_dir.hpp"

namespace Core::Logging {
namespace {

namespace fs = std::filesystem;

using ::test_support::TempDir;

/// "record 07\n": ten bytes a record.
std::string record_line(int i) {
    // Two padded digits keep the length at ten bytes for 0 to 99. A three-digit number would give
    // eleven and upset the size limits that the tests are built on.
    char text[32];
    std::snprintf(text, sizeof text, "record %02d\n", i);
    return text;
}

// Both ends are included, so record_lines(1, 3) is 30 bytes. When first is above last the result
// is empty.
std::string record_lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += record_line(i);
    return text;
}

// Compares the whole set of files after each record, so a shift that goes wrong midway is seen at
// the record that caused it and not just at the end.
TEST(RotatingFileHandler, BackupsShiftAndDropAsRecordsArrive) {
    TempDir dir;
    // Three records of ten bytes fit below 35; the fourth starts a new file.
    auto handler = std::make_shared<RotatingFileHandler>(
        (dir.path() / "logs/app.log").string(),
        RotatingFileHandler::Options{.maxBytes = 35, .backupCount = 2});
    // The bare message plus its newline makes the ten bytes; another format would move the
    // rollovers away from every third record.
    handler->setFormatter(std::make_shared<Formatter>("%(message)s"));
    Logger& log = testing::logger_for("rotating.shift", handler);
    // Twenty records give groups 0 to 6, that is six rollovers with two backups allowed, so old
    // groups are dropped several times.
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE("after record " + std::to_string(n));
        log.info("record %02d", n);
        // For n = 10 the group is 3: app.log holds record 10, app.log.1 holds 7 to 9, app.log.2
        // holds 4 to 6, and records 1 to 3 have been dropped.
        int group = (n - 1) / 3;  // the records 3g+1 to 3g+3 share a file
        EXPECT_EQ(dir.read("logs/app.log"), record_lines(3 * group + 1, n));
        for (int k = 1; k <= 2; ++k) {
            fs::path backup = dir.path() / ("logs/app.log." + std::to_string(k));
            // Backup k first appears at the k-th rollover. At n = 4 the group is 1, so app.log.1
            // exists and app.log.2 does not yet.
            if (group - k < 0) {
                EXPECT_FALSE(fs::exists(backup)) << backup;
            } else {
                EXPECT_EQ(TempDir::read_file(backup),
                          record_lines(3 * (group - k) + 1, 3 * (group - k) + 3));
            }
        }
        EXPECT_FALSE(fs::exists(dir.path() / "logs/app.log.3"));
    }
}

// Each case starts from an empty directory, optionally with an app.log in it, and states the final
// text of the log and its first backup.
TEST(RotatingFileHandler, WhenItRollsOver) {
    struct Case {
        const char* what;
        RotatingFileHandler::Options options;
        std::string existing;  ///< what app.log holds before
        int records;
        std::string file, backup;  ///< app.log and app.log.1 afterwards ("-": none)
    };
    // The rule behind the sizes: a file that isn't empty rolls over before a record that would
    // bring it to maxBytes or more. With maxBytes 30, 20 + 10 reaches 30, so record 3 starts a new
    // file. With maxBytes 25 and the 9 bytes of "old line", record 1 brings 19, and record 2 would
    // bring 29 and rolls over. Rolling an empty file would gain nothing, hence the oversized
    // record written as it is.
    const Case cases[] = {
        {"maxBytes 0 never rolls over",
         {.maxBytes = 0, .backupCount = 2},
         "",
         5,
         record_lines(1, 5),
         "-"},
        {"backupCount 0 never rolls over",
         {.maxBytes = 15, .backupCount = 0},
         "",
         3,
         record_lines(1, 3),
         "-"},
        {"the size reached exactly rolls over",
         {.maxBytes = 30, .backupCount = 1},
         "",
         3,
         record_line(3),
         record_lines(1, 2)},
        {"a record longer than maxBytes goes to an empty file as it is",
         {.maxBytes = 5, .backupCount = 1},
         "",
         1,
         record_line(1),
         "-"},
        {"and the next one rolls over",
         {.maxBytes = 5, .backupCount = 1},
         "",
         2,
         record_line(2),
         record_line(1)},
        {"an existing file counts",
         {.maxBytes = 25, .backupCount = 1},
         "old line\n",
         2,
         record_line(2),
         "old line\n" + record_line(1)},
        {"maxBytes above 0 keeps the file for mode w",
         {.mode = "w", .maxBytes = 100, .backupCount = 1},
         "old line\n",
         1,
         "old line\n" + record_line(1),
         "-"},
        {"mode w empties the file without maxBytes",
         {.mode = "w", .maxBytes = 0},
         "old line\n",
         1,
         record_line(1),
         "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Must come before the handler is made, because the constructor opens the file and, in
        // mode w without maxBytes, empties it.
        if (!c.existing.empty()) dir.write("app.log", c.existing);
        auto handler =
            std::make_shared<RotatingFileHandler>((dir.path() / "app.log").string(), c.options);
        handler->setFormatter(std::make_shared<Formatter>("%(message)s"));
        Logger& log = testing::logger_for("rotating.when", handler);
        for (int i = 1; i <= c.records; ++i) log.info("record %02d", i);
        EXPECT_EQ(dir.read("app.log"), c.file);
        // The mark "-" means that no backup may exist; an empty string would instead ask for a
        // backup that is there but empty.
        if (c.backup == "-") {
            EXPECT_FALSE(fs::exists(dir.path() / "app.log.1"));
        } else {
            EXPECT_EQ(dir.read("app.log.1"), c.backup);
        }
        // No case rolls over more than once, so a second backup would mean an extra rollover.
        EXPECT_FALSE(fs::exists(dir.path() / "app.log.2"));
    }
}

TEST(RotatingFileHandler, CreatesItsDirectoryWithAndWithoutDelay) {
    TempDir dir;
    fs::path now = dir.path() / "a/b/now.log";
    // Without delay the constructor makes the missing parents a/b and opens the file, before a
    // record is logged.
    RotatingFileHandler opened(now.string());
    EXPECT_TRUE(fs::is_regular_file(now));

    fs::path later = dir.path() / "c/d/later.log";
    // With delay the directory is still made at construction, but the file waits for the first
    // record. A path that can't be used is thus noticed early in both modes.
    auto delayed = std::make_shared<RotatingFileHandler>(
        later.string(), RotatingFileHandler::Options{.delay = true});
    EXPECT_TRUE(fs::is_directory(later.parent_path()));
    EXPECT_FALSE(fs::exists(later));
    testing::logger_for("rotating.delay", delayed).warning("first");
    EXPECT_EQ(TempDir::read_file(later), "first\n");

    // The name is kept absolute, with the system's separators.
    const fs::path again = dir.path() / "a/b/again.log";
    // The directory a/b is there already from the first handler, which must not count as a
    // failure.
    RotatingFileHandler existing_directory(again.string());
    EXPECT_EQ(existing_directory.baseFilename(), fs::path(again).make_preferred().string());
}

// The error has to come from the constructor and name the directory that could not be made, not
// the log file inside it.
TEST(RotatingFileHandler, ADirectoryThatCannotBeMadeFailsAtConstruction) {
    TempDir dir;
    // A regular file in the middle of the path makes creating blocker/logs fail whatever the
    // user's permissions are, so the test also works when run as root.
    dir.write("blocker", "a file where a directory should be\n");
    const std::string logs = (dir.path() / "blocker/logs").make_preferred().string();
    try {
        RotatingFileHandler handler(logs + "/app.log");
        // FAIL returns from the test at once, so the check after the try block runs only when the
        // error was thrown.
        FAIL() << "no failure";
    } catch (const OSError& e) {
        EXPECT_EQ(std::string(e.what()), "[Errno 20] Not a directory: '" + logs + "'");
        EXPECT_EQ(e.filename(), logs);
    }
    // exists() reports a path below a regular file as not found and does not throw.
    EXPECT_FALSE(fs::exists(dir.path() / "blocker/logs"));
}

using RotatingFileHandlerConfig = testing::RootLoggingTest;

// Runs the settings through the configuration document and then proves by the file contents that
// maxBytes, backupCount and the formatter took effect.
TEST_F(RotatingFileHandlerConfig, ADocumentNamesTheHandlerWithItsSettings) {
    TempDir dir;
    std::string name = (dir.path() / "new/dir/app.log").string();
    dictConfig(Mapping{
        {"version", 1},
        {"disable_existing_loggers", false},
        {"formatters", Mapping{{"bare", Mapping{{"format", "%(levelname)s %(message)s"}}}}},
        {"handlers", Mapping{{"file", Mapping{{"()", "ext://Core.Logging.RotatingFileHandler"},
                                              {"filename", name},
                                              {"maxBytes", 40},
                                              {"backupCount", 1},
                                              {"encoding", "utf-8"},
                                              {"formatter", "bare"}}}}},
        {"root", Mapping{{"level", "INFO"}, {"handlers", Sequence{"file"}}}},
    });
    // Fatal on purpose: the next statement indexes the first handler, and the one after the cast
    // dereferences it.
    ASSERT_EQ(root_logger().handlers().size(), 1u);
    auto* handler = dynamic_cast<RotatingFileHandler*>(root_logger().handlers()[0].get());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->maxBytes(), 40);
    EXPECT_EQ(handler->backupCount(), 1);
    Logger& log = get_logger("rotating.dict");
    // The third record would bring the file from 30 to 45 bytes, which passes 40, so it starts a
    // new file. The fourth brings that one to 30, so there is just one rollover and nothing is
    // dropped.
    for (int i = 1; i <= 4; ++i) log.info("record %02d", i);  // 15 bytes each: two fit below 40
    EXPECT_EQ(TempDir::read_file(name + ".1"), "INFO record 01\nINFO record 02\n");
    EXPECT_EQ(TempDir::read_file(name), "INFO record 03\nINFO record 04\n");
}

// Handler errors reach the caller in two layers: a ConfigurationError that names the entry, and
// its cause, which tells what was wrong with it.
TEST_F(RotatingFileHandlerConfig, EntriesItCannotTakeFailNamingTheEntry) {
    TempDir dir;
    dir.write("blocker", "");
    std::string name = (dir.path() / "app.log").string();
    struct Case {
        const char* what;
        Mapping entry;
        std::string cause;
    };
    const Case cases[] = {
        {"unknown argument",
         Mapping{{"()", "Core.Logging.RotatingFileHandler"}, {"filename", name}, {"maxbytes", 10}},
         "RotatingFileHandler() got an unexpected keyword argument 'maxbytes'"},
        {"text for a number",
         Mapping{
             {"()", "Core.Logging.RotatingFileHandler"}, {"filename", name}, {"maxBytes", "1000"}},
         "RotatingFileHandler() argument 'maxBytes' must be int, not str"},
        {"no file name", Mapping{{"()", "Core.Logging.RotatingFileHandler"}, {"maxBytes", 10}},
         "RotatingFileHandler() missing required argument: 'filename'"},
        {"too many backups",
         Mapping{{"()", "Core.Logging.RotatingFileHandler"},
                 {"filename", name},
                 {"backupCount", 10001}},
         "backupCount must not be above 10000, not 10001"},
        {"unknown encoding",
         Mapping{{"()", "Core.Logging.RotatingBz2FileHandler"},
                 {"filename", name},
                 {"encoding", "latin-9x"}},
         "unknown encoding: 'latin-9x'"},
        {"unknown argument of the bzip2 handler",
         Mapping{{"()", "ext://Core.Logging.RotatingBz2FileHandler"},
                 {"filename", name},
                 {"errors", "strict"}},
         "RotatingBz2FileHandler() got an unexpected keyword argument 'errors'"},
        {"directory that cannot be made",
         Mapping{{"()", "Core.Logging.RotatingFileHandler"},
                 {"filename", (dir.path() / "blocker/logs/app.log").string()}},
         "[Errno 20] Not a directory: '" + (dir.path() / "blocker/logs").make_preferred().string() +
             "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            dictConfig(Mapping{{"version", 1}, {"handlers", Mapping{{"file", c.entry}}}});
            // Not fatal, so the remaining cases still run after one that wrongly succeeds.
            ADD_FAILURE() << "no failure";
        } catch (const ConfigurationError& e) {
            EXPECT_STREQ(e.what(), "Unable to configure handler 'file'");
            EXPECT_EQ(error_text(e.cause()), c.cause);
        }
    }
    // Arguments must be checked before the log file is opened; an encoding looked up too late, for
    // example, would leave an empty file behind.
    EXPECT_FALSE(fs::exists(name)) << "no handler was made";
}

// Threads logging through a handler while it rolls over: every record ends
// up in exactly one file, whole and in its thread's order.

struct RotatingKind {
    // Also used as the suffix of the test's name, so it may hold letters, digits and underscores
    // only.
    const char* name;
    // Returns the base type, so that the test body is the same for both handlers and uses nothing
    // particular to one of them.
    std::function<std::shared_ptr<Handler>(const std::string& file, SizeRotatingHandler::Options)>
        make;
    /// The text of every file the handler wrote, oldest first.
    std::function<std::vector<std::string>(const fs::path& file, int backups)> read_all;
};

const RotatingKind rotating_kinds[] = {
    {"plain",
     [](const std::string& file, SizeRotatingHandler::Options options) -> std::shared_ptr<Handler> {
         return std::make_shared<RotatingFileHandler>(file, options);
     },
     [](const fs::path& file, int backups) {
         std::vector<std::string> texts;
         // The highest number is the oldest backup, so counting down and adding the live file last
         // gives the records in the order they were written. Numbers not reached yet are skipped.
         for (int i = backups; i >= 1; --i) {
             fs::path backup = file.string() + "." + std::to_string(i);
             if (fs::exists(backup)) texts.push_back(TempDir::read_file(backup));
         }
         texts.push_back(TempDir::read_file(file));
         return texts;
     }},
    {"bz2",
     [](const std::string& file, SizeRotatingHandler::Options options) -> std::shared_ptr<Handler> {
         return std::make_shared<RotatingBz2FileHandler>(file, options);
     },
     [](const fs::path& file, int backups) {
         std::vector<std::string> texts;
         for (int i = backups; i >= 1; --i) {
             // The number stands between two .bz2 endings: the first backup of threads.log is
             // threads.log.bz2.1.bz2.
             fs::path backup = file.string() + ".bz2." + std::to_string(i) + ".bz2";
             if (fs::exists(backup)) texts.push_back(test_support::bzip2_decompress(backup));
         }
         texts.push_back(TempDir::read_file(file));
         // An EXPECT and not an ASSERT, because a fatal assertion returns void and would not
         // compile in a function that returns a value.
         EXPECT_EQ(test_support::bzip2_decompress(file.string() + ".bz2"), texts.back())
             << "the compressed file holds what the plain file holds";
         return texts;
     }},
};

class RotatingThreads : public ::testing::TestWithParam<RotatingKind> {};

// A record line is about 60 bytes, so 40000 of them make some 2.4 million bytes, or about 37 files
// of 64 KiB. That is enough for many rollovers under load and stays well below the 60 backups,
// past which the oldest records would be dropped and the count would fail.
TEST_P(RotatingThreads, NoRecordIsLostDoubledOrCutWhileFilesRollOver) {
    constexpr int threads = 4, records = 10000, backups = 60;
    constexpr std::int64_t max_bytes = 64 * 1024;
    TempDir dir;
    fs::path file = dir.path() / "threads.log";
    auto handler = GetParam().make(file.string(), {.maxBytes = max_bytes, .backupCount = backups});
    // The thread name at the front and "end" at the back frame the line, so a record cut at either
    // side no longer matches the pattern.
    handler->setFormatter(std::make_shared<Formatter>("%(threadName)s %(message)s end"));
    Logger& log = testing::logger_for("rotating.threads", handler);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, since the loop variable changes while the
        // workers run; the logger is shared by reference and outlives them because they are joined
        // below.
        workers.emplace_back([&log, t] {
            set_thread_name("worker-" + std::to_string(t));
            for (int i = 0; i < records; ++i)
                log.info("record %d of thread %d with some padding text", i, t);
        });
    }
    // All writers must be finished before the handler is closed, and the handler closed before the
    // files are read, or the last records could be missing.
    for (auto& w : workers) w.join();
    handler->close();

    std::vector<std::string> texts = GetParam().read_all(file, backups);
    EXPECT_GE(texts.size(), 30u) << "the files rolled over many times";
    EXPECT_LT(texts.size(), static_cast<size_t>(backups)) << "no backup was dropped";
    std::regex line_form(R"(worker-(\d) record (\d+) of thread (\d) with some padding text end)");
    // The record number expected next from each thread. The counters run on across files, so a
    // record lost or repeated at a rollover shows up as a gap or a step back.
    std::vector<int> next(threads, 0);
    for (size_t f = 0; f < texts.size(); ++f) {
        // Backups must lie strictly below the limit, since reaching it exactly already rolls over.
        // The last text is the live file and is left out.
        if (f + 1 < texts.size()) {
            EXPECT_LT(texts[f].size(), static_cast<size_t>(max_bytes)) << "file " << f;
        }
        std::istringstream in(texts[f]);
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, line_form)) << "file " << f << ": " << line;
            // The first number comes from the formatter and the third from the message; if they
            // differ, parts of two records were mixed.
            ASSERT_EQ(m[1], m[3]);
            int t = std::stoi(m[1]);
            // Each thread's records come in its own order, once each.
            ASSERT_EQ(std::stoi(m[2]), next[static_cast<size_t>(t)])
                << "file " << f << ": " << line;
            ++next[static_cast<size_t>(t)];
        }
    }
    // The order check can't notice records missing at a thread's end, so the final counts are
    // compared too.
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(next[static_cast<size_t>(t)], records) << "thread " << t;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RotatingThreads, ::testing::ValuesIn(rotating_kinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Core::Logging
