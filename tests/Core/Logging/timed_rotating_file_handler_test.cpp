/*
 * Checks the handler that rolls over by time, puts the time stamp inside the file name and can
 * compress its backups. The tests that log use Clocked, which gives the handler a UTC clock they
 * can set, then compare the names in the directory and the decompressed text. The configuration
 * tests go through dictConfig, where no clock can be put in, so the one that succeeds compares
 * with the real time and calls the rollover itself.
 */
#include "Core/Logging/timed_rotating_file_handler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Common/parse_time.hpp"
#include "Core/Logging/dict_config.hpp"
#include "Core/Logging/formatter.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/error.hpp"
#include "capture_handler.hpp"
#include "logging_fixture.hpp"
#include "support/bzip2.hpp"
#include "support/temp_dir.hpp"

namespace Core::Logging {
namespace {

namespace fs = std::filesystem;

using ::test_support::bzip2_decompress;
using ::test_support::TempDir;

// UTC days are all this long in Unix time, so adding it keeps the time of day, and the remainder
// by it is the time of day.
constexpr std::int64_t day = 86400;
/// 2013-01-10 00:00:00 UTC.
constexpr std::int64_t january_10 = 1357776000;

/// A handler in UTC on a clock that the test moves.
struct Clocked {
    TempDir dir;
    // Ten in the morning, so that the tests have a midnight and a time such as 11:23 still ahead
    // of them on the same day.
    std::int64_t now = january_10 + 10 * 3600;

    std::shared_ptr<TimedRotatingFileHandler> handler(const std::string& name,
                                                      std::optional<std::string> compression,
                                                      TimeRotatingHandler::Options options) {
        options.utc = true;
        // The handler asks for the time through this object, which therefore has to stay in place
        // while the handler is in use.
        options.clock = [this] { return now; };
        auto h = std::make_shared<TimedRotatingFileHandler>(
            (dir.path() / name).string(), std::move(compression), Value(), std::move(options));
        h->setFormatter(std::make_shared<Formatter>("%(message)s"));
        return h;
    }
    std::set<std::string> names() const { return dir.names(); }
};

TEST(TimedRotatingFileHandler, TheTimeStampGoesBetweenNameBaseAndExtensions) {
    struct Case {
        const char* file;
        const char* name_base;
        const char* extensions;
        const char* backup;
    };
    // The base ends at the first dot, not the last: app.server.log splits into app and server.log.
    // Without a dot the extensions are empty and the stamp goes last.
    const Case cases[] = {
        {"Name.log", "Name", "log", "Name.2013-01-12.log"},
        {"app.server.log", "app", "server.log", "app.2013-01-12.server.log"},
        {"app", "app", "", "app.2013-01-12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        TimedRotatingFileHandler handler((dir.path() / "logs" / c.file).string(), "bz2", Value(),
                                         {.when = "midnight", .delay = true});
        EXPECT_EQ(handler.name_base(), c.name_base);
        EXPECT_EQ(handler.extensions(), c.extensions);
        // Takes the name with the stamp at the end and moves the stamp forward. The result has no
        // .bz2 although the handler compresses, so that ending is not part of this step.
        EXPECT_EQ(handler.rotation_filename(handler.baseFilename() + ".2013-01-12"),
                  (dir.path() / "logs" / c.backup).string());
        // Made at construction even with delay, when the file itself does not exist yet.
        EXPECT_TRUE(fs::is_directory(dir.path() / "logs")) << "the directory is made";
    }
}

TEST(TimedRotatingFileHandler, DailyBackupsAreCompressedAndOnlyTheNewestKept) {
    Clocked clocked;
    // Near misses that must survive the clean-up: no stamp, another extension, another base name,
    // no compression ending, an hourly stamp, and a stamp after the extension.
    const std::set<std::string> others = {
        "app.notes.txt",      "app.2013-01-01.txt",        "other.2013-01-01.log.bz2",
        "app.2013-01-01.log", "app.2013-01-01_10.log.bz2", "app.log.2013-01-01"};
    for (const auto& name : others) clocked.dir.write(name, "not a backup of app.log\n");
    // The stamp right after the base with nothing behind it still counts as a backup of this
    // handler, so it is the oldest one and is expected to be deleted.
    clocked.dir.write("app.2013-01-02", "an old backup without extensions\n");
    auto handler = clocked.handler("app.log", "bz2", {.when = "midnight", .backupCount = 2});
    Logger& log = testing::logger_for("timed.daily", handler);
    log.info("day 10");
    // The clock goes from 10:00 to 10:00 the next day, so the first record of each round rolls
    // over and the second stays in the same file. The backups are those of the 10th to the 13th,
    // and the newest two are kept.
    for (int d = 11; d <= 14; ++d) {
        clocked.now += day;
        log.info("day %d", d);
        // Letters outside ASCII show that the bytes come back from the compressed backup
        // unchanged.
        log.info("Žluťoučký kůň %d", d);
    }
    std::set<std::string> expected = others;
    expected.insert({"app.log", "app.2013-01-12.log.bz2", "app.2013-01-13.log.bz2"});
    EXPECT_EQ(clocked.names(), expected);
    EXPECT_EQ(bzip2_decompress(clocked.dir.path() / "app.2013-01-12.log.bz2"),
              "day 12\nŽluťoučký kůň 12\n");
    EXPECT_EQ(bzip2_decompress(clocked.dir.path() / "app.2013-01-13.log.bz2"),
              "day 13\nŽluťoučký kůň 13\n");
    EXPECT_EQ(clocked.dir.read("app.log"), "day 14\nŽluťoučký kůň 14\n");
    // The text is compared as well as the name, since a file could have been replaced under the
    // same name.
    for (const auto& name : others)
        EXPECT_EQ(clocked.dir.read(name), "not a backup of app.log\n") << name;
}

TEST(TimedRotatingFileHandler, MidnightPeriodsWithATimeOfDayEndThen) {
    Clocked clocked;
    // The name bzip2 is accepted like bz2, and the backup below ends in .bz2 for both.
    auto handler = clocked.handler("app.log", "bzip2",
                                   {.when = "midnight", .atTime = Common::parse_time("11:23")});
    Logger& log = testing::logger_for("timed.at", handler);
    // The clock stands at 10:00, before this time of day, so the first period ends on the same day
    // and not on the next.
    const std::int64_t at_11_23 = january_10 + 11 * 3600 + 23 * 60;
    EXPECT_EQ(handler->rolloverAt(), at_11_23);
    log.info("before");
    clocked.now = at_11_23 - 1;
    log.info("a second before");
    EXPECT_EQ(clocked.names(), std::set<std::string>{"app.log"});
    clocked.now = at_11_23;
    log.info("at 11:23");
    // The stamp is the start of the period, a full day before its end: 11:23 on the 10th minus one
    // day falls on the 9th, even though the records were written on the 10th.
    EXPECT_EQ(clocked.names(), (std::set<std::string>{"app.log", "app.2013-01-09.log.bz2"}));
    EXPECT_EQ(bzip2_decompress(clocked.dir.path() / "app.2013-01-09.log.bz2"),
              "before\na second before\n");
    EXPECT_EQ(handler->rolloverAt(), at_11_23 + day);
}

TEST(TimedRotatingFileHandler, WithoutCompressionBackupsAreTheFilesRenamed) {
    Clocked clocked;
    // Periods of six hours from 10:00 end at 16:00 and 22:00, so the backups are stamped 10 and
    // 16. With one backup allowed the second rollover removes the first, and "first" is gone while
    // "second" stays.
    auto handler =
        clocked.handler("app.log", std::nullopt, {.when = "H", .interval = 6, .backupCount = 1});
    Logger& log = testing::logger_for("timed.plain", handler);
    log.info("first");
    clocked.now += 6 * 3600;
    log.info("second");
    clocked.now += 6 * 3600;
    log.info("third");
    EXPECT_EQ(clocked.names(), (std::set<std::string>{"app.log", "app.2013-01-10_16.log"}));
    EXPECT_EQ(clocked.dir.read("app.2013-01-10_16.log"), "second\n");
}

// The name taken here is the compressed one, so the check for an existing backup has to look for
// the final name with .bz2. The handler then keeps writing to the current file and loses nothing.
TEST(TimedRotatingFileHandler, ACompressedBackupOfThePeriodIsKept) {
    Clocked clocked;
    // The content isn't bzip2 data, so the later comparison shows that the file was left exactly
    // as it was.
    clocked.dir.write("app.2013-01-10.log.bz2", "from an earlier run");
    auto handler = clocked.handler("app.log", "bz2", {.when = "D"});
    Logger& log = testing::logger_for("timed.kept", handler);
    log.info("first");
    clocked.now += day;
    log.info("second");
    EXPECT_EQ(clocked.dir.read("app.2013-01-10.log.bz2"), "from an earlier run");
    EXPECT_EQ(clocked.dir.read("app.log"), "first\nsecond\n");
}

using TimedRotatingConfig = testing::RootLoggingTest;

TEST_F(TimedRotatingConfig, ADocumentNamesTheHandlerWithItsSettings) {
    TempDir dir;
    std::string name = (dir.path() / "logs/app.log").string();
    // The values are plain numbers, texts and booleans, as a configuration document holds them;
    // atTime is given as text and has to be parsed on the way to the handler.
    dictConfig(Mapping{
        {"version", 1},
        {"handlers", Mapping{{"file", Mapping{{"()", "Core.Logging.TimedRotatingFileHandler"},
                                              {"filename", name},
                                              {"when", "midnight"},
                                              {"interval", 1},
                                              {"atTime", "11:23"},
                                              {"utc", true},
                                              {"backupCount", 2},
                                              {"compression", "bz2"},
                                              {"line_processor", "unchanged"},
                                              {"encoding", "utf-8"},
                                              {"delay", false}}}}},
        {"loggers", Mapping{{"timed.dict",
                             Mapping{{"level", "INFO"}, {"handlers", Sequence({Value("file")})}}}}},
    });
    Logger& log = get_logger("timed.dict");
    // Fatal, because the handler is taken by index right after this.
    ASSERT_EQ(log.handlers().size(), 1u);
    auto handler = std::dynamic_pointer_cast<TimedRotatingFileHandler>(log.handlers()[0]);
    ASSERT_NE(handler, nullptr);
    std::int64_t now = std::time(nullptr);
    // 11:23 is 40980 seconds into the day. This fits because utc is set; a local time of day would
    // give another remainder in most zones.
    EXPECT_EQ(handler->rolloverAt() % day, 11 * 3600 + 23 * 60);
    // Allows five seconds between making the handler and reading the clock, in case 11:23 passes
    // in between.
    EXPECT_GT(handler->rolloverAt(), now - 5);
    EXPECT_LE(handler->rolloverAt(), now + day);
    log.info("record");
    // Has to be read before the rollover, which moves rolloverAt on to the next period.
    std::time_t start = handler->rolloverAt() - day;  // the period that ends began a day before
    // Called directly, since waiting for 11:23 is not possible with the real clock.
    handler->doRollover();
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d", std::gmtime(&start));
    EXPECT_EQ(bzip2_decompress(dir.path() / ("logs/app." + std::string(stamp) + ".log.bz2")),
              "record\n");
    // The logger lets go of the handler before it is closed, so that no later record can reach a
    // closed handler through this logger.
    log.clearHandlers();
    handler->close();
}

TEST_F(TimedRotatingConfig, EntriesItCannotTakeFailNamingTheEntry) {
    TempDir dir;
    std::string name = (dir.path() / "app.log").string();
    // Builds a valid entry and adds the given pairs to it, so each case shows nothing but its own
    // mistake.
    auto entry = [&](std::initializer_list<Mapping::Entry> extra) {
        Mapping m{{"()", "Core.Logging.TimedRotatingFileHandler"}, {"filename", name}};
        for (const auto& [k, v] : extra) m.set(k, v);
        return m;
    };
    struct Case {
        const char* what;
        Mapping entry;
        std::string cause;
    };
    // Some of these are refused by the handler's own checks (compression, unit) and others while
    // arguments are converted (interval given as text). The caller sees the same two layers in all
    // cases: the entry's name outside and the reason as the cause.
    const Case cases[] = {
        {"unknown argument", entry({{"errors", "strict"}}),
         "TimedRotatingFileHandler() got an unexpected keyword argument 'errors'"},
        {"unknown compression", entry({{"compression", "zip"}}), "Unknown compression: 'zip'"},
        {"time of day", entry({{"when", "midnight"}, {"atTime", "25:00"}}),
         "Invalid time of day '25:00': expected HH:MM or HH:MM:SS"},
        {"unit", entry({{"when", "fortnight"}}), "Invalid rollover interval specified: fortnight"},
        {"line processor", entry({{"line_processor", 3}}),
         "a line processor cannot be made of int"},
        {"interval", entry({{"interval", "2"}}),
         "TimedRotatingFileHandler() argument 'interval' must be int, not str"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            dictConfig(Mapping{{"version", 1}, {"handlers", Mapping{{"file", c.entry}}}});
            // Not fatal, so one entry that is wrongly accepted does not hide the results of the
            // others.
            ADD_FAILURE() << "no failure";
        } catch (const ConfigurationError& e) {
            EXPECT_STREQ(e.what(), "Unable to configure handler 'file'");
            EXPECT_EQ(error_text(e.cause()), c.cause);
        }
    }
}

}  // namespace
}  // namespace Core::Logging
