/*
 * Checks when log files roll over by time, with the handler's clock replaced by a number that the
 * test sets. Most tests use Clocked, which ties a temporary directory, that number and a UTC
 * handler together: a test logs, moves the clock, logs again and compares the file names and
 * texts. Nothing happens when the clock moves; the next record is what brings the rollover. The
 * last test leaves UTC and sets a time zone, to check periods that cross a change of summer time.
 */
#include "Core/Logging/time_rotating_handler.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>

#include "Core/FileTools/file_time.hpp"
#include "Core/Logging/formatter.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/error.hpp"
#include "capture_handler.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace Core::Logging {
namespace {

namespace fs = std::filesystem;

using ::test_support::TempDir;

/// Seconds since 1970 of a UTC date and time.
std::int64_t utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    // Days from 1970-01-01 by the civil calendar (March-based years).
    y -= m <= 2;
    // Shifting the year to start in March puts the leap day at its end. Division in C++ rounds
    // towards zero, hence the - 399 that makes negative years round down.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    // Day of the March-based year, counted from 0; the term with 153 adds up the 31 and 30 day
    // months. For 12 January the month index is 10, so 1532 / 5 = 306, and 306 + 11 = 317.
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A cycle of 400 years has 146097 days, and 719468 moves the origin so that 1970-01-01 comes
    // out as 0. For 2013-01-12 it is 5 * 146097 + 4700 - 719468 = 15717.
    std::int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + hh * 3600 + mm * 60 + ss;
}

/// 2013-01-12 was a Saturday.
const std::int64_t saturday_morning = utc(2013, 1, 12, 10, 30, 15);

/// A handler in UTC on a clock that the test moves.
struct Clocked {
    // Must stay declared before file, whose initialiser uses it: members are initialised in the
    // order of declaration.
    TempDir dir;
    std::int64_t now = saturday_morning;
    fs::path file = dir.path() / "app.log";

    std::shared_ptr<TimeRotatingHandler> handler(TimeRotatingHandler::Options options) {
        // Overrides whatever the caller passed, so the expected times don't depend on the zone of
        // the machine.
        options.utc = true;
        // Reads now through this at every call, so assigning to now is enough to move the
        // handler's time. The Clocked object must stay where it is for as long as the handler may
        // ask for the time.
        options.clock = [this] { return now; };
        auto h = std::make_shared<TimeRotatingHandler>(file.string(), std::move(options));
        h->setFormatter(std::make_shared<Formatter>("%(message)s"));
        return h;
    }
    std::set<std::string> names() const { return dir.names(); }
};

// All cases start on Saturday at 10:30:15 and state the end of the first period.
TEST(TimeRotatingHandler, PeriodsEndByUnitIntervalAndTimeOfDay) {
    struct Case {
        const char* when;
        std::int64_t interval;
        std::optional<Time> at;
        std::int64_t ends;
    };
    // Plain units add their length to the start, while midnight and weekly periods end at a fixed
    // time of day. With a longer interval the first matching end counts as one: midnight with 2
    // gives the 13th plus one day, and W6 with 2 at 23:00 gives Sunday the 13th plus one week. An
    // atTime equal to the start counts as passed.
    const Case cases[] = {
        {"S", 1, {}, saturday_morning + 1},
        {"s", 30, {}, saturday_morning + 30},
        {"M", 5, {}, saturday_morning + 300},
        {"H", 1, {}, saturday_morning + 3600},
        {"D", 2, {}, saturday_morning + 2 * 86400},
        {"D", 1, Time{11, 23},
         saturday_morning + 86400},  // only daily and weekly periods use atTime
        {"midnight", 1, {}, utc(2013, 1, 13)},
        {"MIDNIGHT", 2, {}, utc(2013, 1, 14)},
        {"midnight", 1, Time{11, 23}, utc(2013, 1, 12, 11, 23)},
        {"midnight", 1, Time{9, 0, 30}, utc(2013, 1, 13, 9, 0, 30)},  // passed today: tomorrow
        {"midnight", 1, Time{10, 30, 15}, utc(2013, 1, 13, 10, 30, 15)},
        {"W5", 1, {}, utc(2013, 1, 13)},                  // Saturday's period ends tonight
        {"W0", 1, {}, utc(2013, 1, 15)},                  // at the midnight that ends Monday
        {"w0", 1, Time{3, 0}, utc(2013, 1, 14, 3, 0)},    // on Monday at 03:00
        {"W6", 2, Time{23, 0}, utc(2013, 1, 20, 23, 0)},  // Sunday in a week
        {"W5", 1, Time{9, 0}, utc(2013, 1, 19, 9, 0)},    // Saturday's time has passed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.when) + " " + std::to_string(c.interval));
        Clocked clocked;
        // With delay no file is made, so the start of the period can come from the clock alone.
        auto handler = clocked.handler(
            {.when = c.when, .interval = c.interval, .delay = true, .atTime = c.at});
        EXPECT_EQ(handler->rolloverAt(), c.ends);
        // The constructor and a direct call must agree for the same start.
        EXPECT_EQ(handler->computeRollover(saturday_morning), c.ends);
    }
}

TEST(TimeRotatingHandler, RefusesUnknownPeriods) {
    struct Case {
        const char* when;
        std::int64_t interval;
        const char* message;
    };
    // Weekly units are checked for their length first (W and W12) and for the digit after that
    // (W7). The upper limits are the same span in different units: 878400 hours and 3162240000
    // seconds are both 36600 days.
    const Case cases[] = {
        {"X", 1, "Invalid rollover interval specified: X"},
        {"W7", 1, "Invalid day specified for weekly rollover: W7"},
        {"W", 1, "You must specify a day for weekly rollover from 0 to 6 (0 is Monday): W"},
        {"W12", 1, "You must specify a day for weekly rollover from 0 to 6 (0 is Monday): W12"},
        {"H", 0, "Invalid rollover interval 0: it must be between 1 and 878400"},
        {"S", 3'200'000'000,
         "Invalid rollover interval 3200000000: it must be between 1 and 3162240000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        TempDir dir;
        try {
            TimeRotatingHandler((dir.path() / "app.log").string(),
                                {.when = c.when, .interval = c.interval});
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The period is checked before the file is opened, so a refused handler leaves nothing
        // behind.
        EXPECT_FALSE(fs::exists(dir.path() / "app.log"));
    }
}

TEST(TimeRotatingHandler, BackupsAreNamedAfterThePeriodThatEnded) {
    struct Case {
        const char* when;
        std::int64_t later;  ///< when the second record comes
        const char* backup;
    };
    // The stamp is the end of the period minus one interval, written as finely as the unit needs.
    // Two hours late, the hourly case still gets the first hour, 10. The W5 period ends at
    // midnight on the 13th, and seven days earlier is the 6th.
    const Case cases[] = {
        {"S", saturday_morning + 1, "app.log.2013-01-12_10-30-15"},
        {"M", saturday_morning + 60, "app.log.2013-01-12_10-30"},
        {"H", saturday_morning + 7200, "app.log.2013-01-12_10"},
        {"D", saturday_morning + 86400, "app.log.2013-01-12"},
        {"midnight", utc(2013, 1, 13), "app.log.2013-01-12"},
        {"midnight", utc(2013, 1, 20, 5), "app.log.2013-01-12"},  // days without records
        {"W5", utc(2013, 1, 13), "app.log.2013-01-06"},           // a week up to its end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        Clocked clocked;
        auto handler = clocked.handler({.when = c.when});
        Logger& log = testing::logger_for("timed.names", handler);
        log.info("first");
        // One second before the end the record still belongs to the old file; at the end itself
        // the period is over.
        clocked.now = handler->rolloverAt() - 1;
        log.info("second");
        EXPECT_EQ(clocked.names(), std::set<std::string>{"app.log"}) << "the period has not ended";
        clocked.now = c.later;
        log.info("third");
        EXPECT_EQ(clocked.names(), (std::set<std::string>{"app.log", c.backup}));
        EXPECT_EQ(clocked.dir.read(c.backup), "first\nsecond\n");
        EXPECT_EQ(clocked.dir.read("app.log"), "third\n");
        // The next end is worked out from the time of the record and not from the old end.
        // Otherwise, after days without records, the handler would roll over again and again to
        // catch up.
        EXPECT_EQ(handler->rolloverAt(), handler->computeRollover(c.later));
        EXPECT_GT(handler->rolloverAt(), c.later);
    }
}

TEST(TimeRotatingHandler, KeepsTheNewestBackupsOfItsOwnPeriodsOnly) {
    Clocked clocked;
    // Each name misses the handler's pattern in one respect: no stamp, a stamp without the time, a
    // stray letter, another base name, or an extra ending. Deleting any of them would destroy
    // files that belong to someone else.
    const std::set<std::string> others = {
        "app.log.notes", "app.log.2013-01-12", "app.log.2013-01-12_10-30-1x",
        "app.txt.2013-01-12_10-30-00", "app.log.2013-01-12_10-30-00.bz2"};
    for (const auto& name : others) clocked.dir.write(name, "not a backup of this handler\n");
    // This name does fit, so it counts as the oldest backup and has to go although this handler
    // never wrote it.
    clocked.dir.write("app.log.2013-01-01_00-00-00", "an old backup\n");
    auto handler = clocked.handler({.when = "S", .backupCount = 2});
    Logger& log = testing::logger_for("timed.delete", handler);
    log.info("record 0");
    // Record i is written at second 15 + i, and its file is named after that second when the next
    // record comes. Four rollovers make backups 15 to 18, of which 17 and 18 stay.
    for (int i = 1; i <= 4; ++i) {
        clocked.now += 1;
        log.info("record %d", i);
    }
    std::set<std::string> expected = others;
    expected.insert({"app.log", "app.log.2013-01-12_10-30-17", "app.log.2013-01-12_10-30-18"});
    EXPECT_EQ(clocked.names(), expected);
    EXPECT_EQ(clocked.dir.read("app.log.2013-01-12_10-30-18"), "record 3\n");
    EXPECT_EQ(clocked.dir.read("app.log"), "record 4\n");
}

TEST(TimeRotatingHandler, TheFirstPeriodRunsFromTheFilesLastChange) {
    Clocked clocked;
    fs::path file = clocked.dir.write("app.log", "from an earlier run\n");
    // Must be done before the handler is made, which takes the start of the period from the file's
    // last change.
    FileTools::set_file_mtime(
        file, FileTools::time_ns_to_utc_datetime(utc(2013, 1, 10, 8) * 1'000'000'000));
    auto handler = clocked.handler({.when = "D"});
    // The period lasts one day from 08:00 on the 10th, so it was over before the clock's present
    // time. The first record therefore rolls over before it is written, and the older text moves
    // to a backup of its own day.
    EXPECT_EQ(handler->rolloverAt(), utc(2013, 1, 11, 8));
    testing::logger_for("timed.restart", handler).info("now");
    EXPECT_EQ(clocked.dir.read("app.log.2013-01-10"), "from an earlier run\n");
    EXPECT_EQ(clocked.dir.read("app.log"), "now\n");
}

// A backup name that is taken must not be overwritten, since that would lose the earlier run's
// records. The handler goes on appending to the current file instead.
TEST(TimeRotatingHandler, AnExistingBackupOfThePeriodIsKept) {
    Clocked clocked;
    clocked.dir.write("app.log.2013-01-12", "backup of an earlier run\n");
    auto handler = clocked.handler({.when = "D"});
    Logger& log = testing::logger_for("timed.exists", handler);
    log.info("first");
    clocked.now += 86400;
    log.info("second");
    EXPECT_EQ(clocked.dir.read("app.log.2013-01-12"), "backup of an earlier run\n");
    EXPECT_EQ(clocked.dir.read("app.log"), "first\nsecond\n");
    EXPECT_EQ(handler->rolloverAt(), clocked.now + 86400)
        << "tried again a period later, not every record";
}

#ifndef _WIN32
// A period of seven days over a clock change isn't 7 * 86400 seconds. In spring the first midnight
// is at 23:00 UTC and the last at 22:00 UTC; adding fixed days would end the period at 01:00 local
// time.
TEST(TimeRotatingHandler, LocalPeriodsKeepTheirTimeOfDayOverSummerTime) {
    struct Case {
        const char* what;
        std::int64_t now;
        std::int64_t interval;
        std::int64_t ends;
    };
    const Case cases[] = {
        {"into summer time", utc(2013, 3, 28, 11), 7,
         utc(2013, 4, 3, 22)},  // 2013-04-04 00:00 CEST
        {"out of summer time", utc(2013, 10, 24, 10), 7,
         utc(2013, 10, 30, 23)},  // 2013-10-31 00:00 CET
        {"within winter time", utc(2013, 1, 12, 10), 1, utc(2013, 1, 12, 23)},
    };
    {
        // Central European time: summer time from 2013-03-31 02:00 to 2013-10-27 03:00.
        test_support::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // The C library has to be told to read TZ again after the variable has changed.
        tzset();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            TempDir dir;
            // Made directly and not through Clocked, which would force UTC.
            TimeRotatingHandler handler(
                (dir.path() / "app.log").string(),
                {.when = "midnight", .interval = c.interval, .delay = true, .clock = [&c] {
                     return c.now;
                 }});
            EXPECT_EQ(handler.rolloverAt(), c.ends);
        }
    }
    // Stands outside the block on purpose: the scoped variable is gone by now, so later tests
    // don't run in the zone set above.
    tzset();
}
#endif

}  // namespace
}  // namespace Core::Logging
