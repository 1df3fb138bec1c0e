/*
 * Checks the conversion between nanoseconds since 1970 and calendar date-times, and the reading
 * and setting of file modification times. The conversions are tested by tables first, then through
 * real files, where the Platform functions supply the raw nanosecond counts to compare with. A
 * date-time without an offset is taken as UTC, and one with an offset is brought to UTC before it
 * is stored. Date-times stop at microseconds, so finer digits are lost on the way from
 * nanoseconds. Error wording, tick size and local zone rules are tested per platform.
 */
#include "Core/FileTools/file_time.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "Core/Platform/file_times.hpp"
#include "Core/error.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace Core::FileTools {
namespace {

using ::test_support::TempDir;

// The offset is in seconds, positive when local time is ahead of UTC; nullopt stands for a
// date-time without a zone, which is not equal to one with offset 0.
DateTime dt(int y, int mo, int d, int h, int mi, int s, int us, std::optional<int> offset) {
    return DateTime{Date{y, mo, d}, Time{h, mi, s, us, offset}};
}

TEST(FileTimeTest, TimeNsToUtcDatetime) {
    struct Case {
        std::int64_t ns;
        DateTime expected;
    };
    // Digits are dropped toward the past, not toward zero: 999 gives microsecond 0, but -1 falls
    // in the last microsecond of 1969. Likewise -1'000'000'001 is one nanosecond beyond a full
    // second before 1970, so it lands in second 58 with 999999 microseconds.
    const Case cases[] = {
        {0, dt(1970, 1, 1, 0, 0, 0, 0, 0)},
        {1999, dt(1970, 1, 1, 0, 0, 0, 1, 0)},  // digits below a microsecond are dropped
        {999, dt(1970, 1, 1, 0, 0, 0, 0, 0)},
        {1'000'000'000, dt(1970, 1, 1, 0, 0, 1, 0, 0)},
        {1684332202123456789, dt(2023, 5, 17, 14, 3, 22, 123456, 0)},
        {-1, dt(1969, 12, 31, 23, 59, 59, 999999, 0)},
        {-1'000'000'001, dt(1969, 12, 31, 23, 59, 58, 999999, 0)},
        {951782400'000000000, dt(2000, 2, 29, 0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ns);
        EXPECT_EQ(time_ns_to_utc_datetime(c.ns), c.expected);
    }
}

TEST(FileTimeTest, UtcDatetimeToTimeNs) {
    struct Case {
        DateTime dt;
        std::int64_t ns;
    };
    // The offset is subtracted: 01:00 at +3600 is midnight UTC, and 00:00 at -1800 is 00:30 UTC,
    // or 1800 seconds. The last two rows are the outermost whole microseconds a signed 64-bit
    // count of nanoseconds can hold, its maximum being 9223372036854775807.
    const Case cases[] = {
        {dt(1970, 1, 1, 0, 0, 1, 0, std::nullopt), 1'000'000'000},  // no zone: UTC
        {dt(1970, 1, 1, 1, 0, 0, 0, 3600), 0},
        {dt(2023, 5, 17, 14, 3, 22, 123456, 7200), 1684325002123456000},
        {dt(1969, 12, 31, 23, 59, 59, 999999, 0), -1000},
        {dt(1970, 1, 1, 0, 0, 0, 0, -1800), 1800'000'000'000},
        {dt(2262, 4, 11, 23, 47, 16, 854775, 0), 9223372036854775000},
        {dt(1677, 9, 21, 0, 12, 43, 145225, 0), -9223372036854775000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ns);
        EXPECT_EQ(utc_datetime_to_time_ns(c.dt), c.ns);
        // A UTC date-time survives the way there and back.
        if (c.dt.time.utc_offset_seconds == 0) {
            // Rows with another offset or none are left out because the way back yields offset 0,
            // which would not compare equal.
            EXPECT_EQ(time_ns_to_utc_datetime(c.ns), c.dt);
        }
    }

    struct Failure {
        DateTime dt;
        std::string message;
    };
    // The first three are impossible in themselves: 2023 has no 29 February, hours end at 23 and
    // microseconds at 999999. The last two are valid dates one microsecond beyond the limits
    // accepted above; the upper one would need 9223372036854776000.
    const Failure failures[] = {
        {dt(2023, 2, 29, 0, 0, 0, 0, 0), "invalid date-time"},
        {dt(2023, 1, 1, 24, 0, 0, 0, 0), "invalid date-time"},
        {dt(2023, 1, 1, 0, 0, 0, 1000000, 0), "invalid date-time"},
        {dt(2262, 4, 11, 23, 47, 16, 854776, 0), "date-time out of the range of file times"},
        {dt(1677, 9, 21, 0, 12, 43, 145224, 0), "date-time out of the range of file times"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.message);
        try {
            utc_datetime_to_time_ns(f.dt);
            // ADD_FAILURE records the failure without leaving the test, so the remaining rows are
            // still tried.
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_EQ(e.message(), f.message);
        }
    }
}

TEST(FileTimeTest, SetAndGetModificationTimeKeepsAccessTime) {
    TempDir dir;
    const auto file = dir.write("f.bin", "content");
    // Read before the first change, as the baseline for the check that setting the modification
    // time leaves the access time alone.
    const std::int64_t access_before = Platform::get_file_times_ns(file).access_ns;

    const DateTime summer = dt(2023, 5, 17, 14, 3, 22, 123456, 7200);
    set_file_mtime(file, summer);
    EXPECT_EQ(Platform::get_file_times_ns(file).modification_ns, 1684325002123456000);
    // The offset is not stored with the file: 14:03:22 at +7200 comes back as 12:03:22 UTC.
    EXPECT_EQ(get_file_utc_mtime(file), dt(2023, 5, 17, 12, 3, 22, 123456, 0));

    set_file_mtime(file, dt(1999, 12, 31, 23, 59, 59, 1, std::nullopt));
    const Platform::FileTimesNs times = Platform::get_file_times_ns(file);
    EXPECT_EQ(times.modification_ns, 946684799000001000);
    EXPECT_EQ(times.access_ns, access_before);

    // A time read from one file, given to another, arrives without drift.
    const auto other = dir.write("g.bin", "");
    // The time was set in whole microseconds, so the conversion to a date-time and back loses
    // nothing and the counts can be compared exactly.
    set_file_mtime(other, get_file_utc_mtime(file));
    EXPECT_EQ(Platform::get_file_times_ns(other).modification_ns, times.modification_ns);
}

TEST(FileTimeTest, MissingFileFails) {
    TempDir dir;
    const auto missing = dir.path() / "missing.bin";
    // Shared by the setting and the reading call, which have to report a missing file alike. The
    // error number is ENOENT on every platform, and only the message differs.
    const auto check = [&](const OSError& e) {
        EXPECT_EQ(e.error_number(), ENOENT);
#ifdef _WIN32
        // Windows names the failure by its system error code, in the words
        // of the system's message table.
        EXPECT_TRUE(e.message().starts_with("[WinError 2] ")) << e.message();
        EXPECT_TRUE(e.message().ends_with(": '" + missing.string() + "'")) << e.message();
#else
        EXPECT_EQ(e.message(), "[Errno 2] No such file or directory: '" + missing.string() + "'");
#endif
    };
    try {
        set_file_mtime(missing, dt(2023, 1, 1, 0, 0, 0, 0, 0));
        ADD_FAILURE() << "no failure";
    } catch (const OSError& e) {
        check(e);
    }
    // The failed attempt to set a time must not have created the file.
    EXPECT_FALSE(std::filesystem::exists(missing));
    try {
        get_file_utc_mtime(missing);
        ADD_FAILURE() << "no failure";
    } catch (const OSError& e) {
        check(e);
    }
}

#ifdef _WIN32
TEST(FileTimeTest, WindowsKeepsTimesInTicksOf100Nanoseconds) {
    TempDir dir;
    const auto file = dir.write("f.bin", "x");
    const std::int64_t access_before = Platform::get_file_times_ns(file).access_ns;
    struct Case {
        std::int64_t given, kept;
    } cases[] = {
        {1684325002123456789, 1684325002123456700},
        {-1, -100},  // before 1970: the earlier tick
        {-1'000'000'050, -1'000'000'100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // The Platform function is called directly because a DateTime holds no digits below a
        // microsecond and could not express these inputs. For example, the final 89 nanoseconds of
        // the first row are cut to the tick at 00.
        Platform::set_file_mtime_ns(file, c.given);
        EXPECT_EQ(Platform::get_file_times_ns(file).modification_ns, c.kept);
    }
    // Three changes of the modification time later, the access time is still the one read at the
    // start.
    EXPECT_EQ(Platform::get_file_times_ns(file).access_ns, access_before);
}
#endif

#ifndef _WIN32
// In the zone string "CET-1" means one hour ahead of UTC, since POSIX counts the sign the other
// way round. Summer time runs from the last Sunday in March to the last Sunday in October.
TEST(FileTimeTest, LocalModificationTimeFollowsTheZoneRules) {
    // Central European time, with its daylight-saving rules.
    ::test_support::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    TempDir dir;
    const auto file = dir.write("f.bin", "");
    struct Case {
        DateTime utc;
        DateTime local;
    };
    // May falls in summer time, so 12:03 becomes 14:03 with offset 7200. January has offset 3600,
    // and 23:30 on the 10th moves past midnight to 00:30 on the 11th, so the date has to follow as
    // well.
    const Case cases[] = {
        {dt(2023, 5, 17, 12, 3, 22, 123456, 0), dt(2023, 5, 17, 14, 3, 22, 123456, 7200)},
        {dt(2023, 1, 10, 23, 30, 0, 0, 0), dt(2023, 1, 11, 0, 30, 0, 0, 3600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local.time.hour);
        set_file_mtime(file, c.utc);
        EXPECT_EQ(get_file_local_mtime(file), c.local);
        // Passing false keeps the same local clock time and leaves out only the offset.
        DateTime naive = c.local;
        naive.time.utc_offset_seconds.reset();
        EXPECT_EQ(get_file_local_mtime(file, false), naive);
    }
}
#endif

}  // namespace
}  // namespace Core::FileTools
