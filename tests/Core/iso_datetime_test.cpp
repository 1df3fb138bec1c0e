/*
 * Checks the writing of dates, times and UTC offsets as ISO 8601 text, together and alone. A Time
 * holds hour, minute, second, microsecond and an optional offset in seconds. The fraction is left
 * out when it is zero, and IsoFraction decides between three and six digits otherwise.
 */
#include "Core/iso_datetime.hpp"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(IsoDatetimeTest, WritesDateTimesWithSeparatorFractionAndOffset) {
    struct Case {
        const char* name;
        DateTime dt;
        char separator;
        IsoFraction fraction;
        const char* text;
    };
    const Date day{2023, 5, 7};
    // An absent offset writes nothing, while an offset of 0 writes +00:00. Offsets are split into
    // hours, minutes and, only if needed, seconds: -(9 * 3600 + 30 * 60) is -34200 and gives
    // -09:30, and 3661 gives +01:01:01. With milli_when_whole, 500000 microseconds shorten to
    // .500, but 123456 is no multiple of 1000 and keeps six digits.
    const Case cases[] = {
        {"naive, no fraction", {day, {14, 3, 2}}, ' ', IsoFraction::micro, "2023-05-07 14:03:02"},
        {"T separator", {day, {14, 3, 2}}, 'T', IsoFraction::micro, "2023-05-07T14:03:02"},
        {"microseconds",
         {day, {0, 0, 0, 5}},
         'T',
         IsoFraction::micro,
         "2023-05-07T00:00:00.000005"},
        {"whole milliseconds as six digits",
         {day, {1, 2, 3, 500000}},
         ' ',
         IsoFraction::micro,
         "2023-05-07 01:02:03.500000"},
        {"whole milliseconds as three digits",
         {day, {1, 2, 3, 500000}},
         ' ',
         IsoFraction::milli_when_whole,
         "2023-05-07 01:02:03.500"},
        {"not whole milliseconds",
         {day, {1, 2, 3, 123456}},
         ' ',
         IsoFraction::milli_when_whole,
         "2023-05-07 01:02:03.123456"},
        {"zero fraction left out",
         {day, {1, 2, 3, 0}},
         ' ',
         IsoFraction::milli_when_whole,
         "2023-05-07 01:02:03"},
        {"UTC", {day, {23, 59, 59, 0, 0}}, 'T', IsoFraction::micro, "2023-05-07T23:59:59+00:00"},
        {"positive offset",
         {day, {8, 0, 0, 250, 7200}},
         ' ',
         IsoFraction::micro,
         "2023-05-07 08:00:00.000250+02:00"},
        {"negative offset with minutes",
         {day, {8, 0, 0, 0, -(9 * 3600 + 30 * 60)}},
         'T',
         IsoFraction::micro,
         "2023-05-07T08:00:00-09:30"},
        {"offset with seconds",
         {day, {8, 0, 0, 0, 3600 + 61}},
         ' ',
         IsoFraction::micro,
         "2023-05-07 08:00:00+01:01:01"},
        {"early year", {{33, 1, 2}, {0, 0, 0}}, ' ', IsoFraction::micro, "0033-01-02 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(iso_datetime(c.dt, c.separator, c.fraction), c.text);
    }
}

TEST(IsoDatetimeTest, WritesDatesTimesAndOffsetsAlone) {
    EXPECT_EQ(iso_date({1999, 12, 31}), "1999-12-31");
    // 1000 microseconds are one millisecond, padded to .001000 here and to .001 in the next check.
    EXPECT_EQ(iso_time({7, 5, 9, 1000}), "07:05:09.001000");
    EXPECT_EQ(iso_time({7, 5, 9, 1000}, IsoFraction::milli_when_whole), "07:05:09.001");
    EXPECT_EQ(iso_time({7, 5, 9, 0, -3600}), "07:05:09-01:00");
    // The sign stands for the whole offset and the parts are taken from its size, so -1 does not
    // become an hour of -1 with 59 minutes and 59 seconds.
    EXPECT_EQ(iso_utc_offset(-1), "-00:00:01");
    EXPECT_EQ(iso_utc_offset(19800), "+05:30");
}

}  // namespace
}  // namespace Core
