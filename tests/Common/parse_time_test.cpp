/*
 * Pins down the time-of-day format that `parse_time` accepts, with one table of good texts and one
 * of bad texts whose error message must quote the input.
 */
#include "Common/parse_time.hpp"

#include <gtest/gtest.h>

#include "Core/error.hpp"

namespace Common {
namespace {

TEST(ParseTime, ReadsHoursMinutesAndSeconds) {
    struct Case {
        const char* text;
        int hour, minute, second;
    };
    // The hour may have one digit (`7:05`), and absent seconds count as 0.
    const Case cases[] = {
        {"11:23", 11, 23, 0}, {"00:00", 0, 0, 0},    {"23:59:59", 23, 59, 59},
        {"7:05", 7, 5, 0},    {"07:05:09", 7, 5, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Core::Time t = parse_time(c.text);
        EXPECT_EQ(t, (Core::Time{c.hour, c.minute, c.second}));
    }
}

TEST(ParseTime, RefusesAnythingElse) {
    // Covers values just past the range (`24:00`, `11:60`), one-digit minutes or seconds, signs,
    // and spaces around an otherwise good text.
    for (const char* text :
         {"", "11", "11:", "24:00", "11:60", "11:23:60", "11:2", "111:23", "11:23:", "11:23:5",
          " 11:23", "11:23 ", "11-23", "11:23:00:00", "1a:23", "-1:23", "11:+3"}) {
        SCOPED_TRACE(text);
        try {
            parse_time(text);
            ADD_FAILURE() << "no failure";
        } catch (const Core::ValueError& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid time of day " +
                                                 Core::repr(std::string_view(text)) +
                                                 ": expected HH:MM or HH:MM:SS");
        }
    }
}

}  // namespace
}  // namespace Common
