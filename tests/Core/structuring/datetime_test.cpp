/*
 * Checks the conversion of dates, times and date-times to ISO text and back. Tables pair a value
 * with its text; some are run in both directions, others through the parser alone, because several
 * spellings give the same value. Text that can't be parsed must give a ValueError and values of
 * another kind a TypeError, both with exact messages. Offsets are in seconds, and a missing offset
 * differs from an offset of zero.
 */
#include "Core/structuring/datetime.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Core/error.hpp"

namespace Core::structuring {
namespace {

// Puts the fields in one row for the tables. us is microseconds, offset is seconds east of UTC.
DateTime dt(int y, int mo, int d, int h, int mi, int s, int us, std::optional<int> offset) {
    return {{y, mo, d}, {h, mi, s, us, offset}};
}

// The fraction is left out when zero, has three digits for whole milliseconds and six otherwise:
// 5000 gives ".005", 5001 gives ".005001". Seconds of an offset appear when there are any: 3600 +
// 1800 + 15 is "+01:30:15". Offset zero is written as "+00:00", no offset as nothing.
TEST(DateTimeText, FractionAndOffsetRules) {
    struct Case {
        DateTime value;
        std::string text;
    } cases[] = {
        {dt(2023, 5, 17, 14, 3, 22, 123456, 7200), "2023-05-17 14:03:22.123456+02:00"},
        {dt(2023, 5, 17, 14, 3, 22, 0, 7200), "2023-05-17 14:03:22+02:00"},
        {dt(2023, 5, 17, 14, 3, 22, 5000, 0), "2023-05-17 14:03:22.005+00:00"},
        {dt(2023, 5, 17, 14, 3, 22, 5001, 0), "2023-05-17 14:03:22.005001+00:00"},
        {dt(2023, 5, 17, 14, 3, 22, 120000, -19800), "2023-05-17 14:03:22.120-05:30"},
        {dt(1999, 12, 31, 23, 59, 59, 1, 3600 + 30 * 60 + 15),
         "1999-12-31 23:59:59.000001+01:30:15"},
        {dt(2024, 2, 29, 0, 0, 0, 0, std::nullopt), "2024-02-29 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(unstructure_datetime_as_iso(c.value), c.text);
        EXPECT_EQ(structure_datetime_from_iso(Value(c.text)), c.value);
    }
}

// Forms that are read but not written. A short fraction is filled up, ".5" being 500000
// microseconds, and digits after the sixth are cut, not rounded: ".1234567" gives 123456. Missing
// time parts count as zero.
TEST(DateTimeText, ParsesFurtherIsoForms) {
    struct Case {
        std::string text;
        DateTime value;
    } cases[] = {
        {"2023-05-17T14:03:22.5", dt(2023, 5, 17, 14, 3, 22, 500000, std::nullopt)},
        {"2023-05-17T14:03:22Z", dt(2023, 5, 17, 14, 3, 22, 0, 0)},
        {"2023-05-17T14:03", dt(2023, 5, 17, 14, 3, 0, 0, std::nullopt)},
        {"2023-05-17", dt(2023, 5, 17, 0, 0, 0, 0, std::nullopt)},
        {"2023-05-17 14:03:22.1234567-0100", dt(2023, 5, 17, 14, 3, 22, 123456, -3600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(structure_datetime_from_iso(Value(c.text)), c.value);
    }
}

TEST(DateTimeText, RefusesBadText) {
    // Among these are a month of one digit, a day that February lacks, hour 24, a dot without
    // digits and a trailing space.
    for (std::string text : {"", "2023-5-17 10:00:00", "2023-02-30 10:00:00", "2023-05-17 24:00:00",
                             "2023-05-17X10:00:00", "2023-05-17 10:00:00.", "2023-05-17 10:00:00+2",
                             "2023-05-17 10:00:00 ", "yesterday"}) {
        SCOPED_TRACE(text);
        try {
            structure_datetime_from_iso(Value(text));
            ADD_FAILURE() << "parsed";
        } catch (const ValueError& e) {
            // The message quotes the text through repr, so even an empty text shows up in it.
            EXPECT_EQ(std::string(e.what()), "Invalid isoformat string: " + repr(text));
        }
    }
}

TEST(DateTimeText, RefusesValuesThatAreNotText) {
    struct Case {
        Value value;
        std::string message;
    } cases[] = {
        {Value(5), "Cannot parse int (=5) as datetime"},
        {Value(1.5), "Cannot parse float (=1.5) as datetime"},
        {Value(), "Cannot parse None (=None) as datetime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            structure_datetime_from_iso(c.value);
            ADD_FAILURE() << "parsed";
        } catch (const TypeError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // The inner handler checks the message and throws again, so that EXPECT_THROW sees the type.
    // Without an exception the outer check fails.
    EXPECT_THROW(
        {
            try {
                structure_date_from_iso(Value(5));
            } catch (const TypeError& e) {
                EXPECT_STREQ(e.what(), "Cannot parse int (=5) as date");
                throw;
            }
        },
        TypeError);
    EXPECT_THROW(
        {
            try {
                structure_time_from_iso(Value(true));
            } catch (const TypeError& e) {
                EXPECT_STREQ(e.what(), "Cannot parse bool (=True) as time");
                throw;
            }
        },
        TypeError);
}

TEST(DateTimeText, ConvertsToAGivenZone) {
    // 23:30 at +01:00 is 22:30 UTC, and three hours less is 19:30 on the same day. The fraction is
    // kept.
    const DateTime parsed = structure_datetime_from_iso(Value("2023-12-31 23:30:00.25+01:00"),
                                                        fixed_offset_zone(-3 * 3600));
    EXPECT_EQ(parsed, dt(2023, 12, 31, 19, 30, 0, 250000, -3 * 3600));
    // Without an offset the text counts as UTC.
    EXPECT_EQ(structure_datetime_from_iso(Value("2024-01-01 00:30:00"), fixed_offset_zone(3600)),
              dt(2024, 1, 1, 1, 30, 0, 0, 3600));
}

TEST(DateText, RoundTrip) {
    EXPECT_EQ(unstructure_date_as_iso({2024, 2, 9}), "2024-02-09");
    EXPECT_EQ(structure_date_from_iso(Value("2024-02-09")), (Date{2024, 2, 9}));
    // A date-time may lack its time, but a date may not carry one.
    EXPECT_THROW(structure_date_from_iso(Value("2024-02-09 10:00")), ValueError);
}

// The same rules for fraction and offset hold for a time without a date.
TEST(TimeText, FractionOffsetAndRoundTrip) {
    struct Case {
        Time value;
        std::string text;
    } cases[] = {
        {{7, 5, 3, 0, std::nullopt}, "07:05:03"},
        {{7, 5, 3, 5000, std::nullopt}, "07:05:03.005"},
        {{7, 5, 3, 5001, -3600}, "07:05:03.005001-01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(unstructure_time_as_iso(c.value), c.text);
        EXPECT_EQ(structure_time_from_iso(Value(c.text)), c.value);
    }
}

}  // namespace
}  // namespace Core::structuring
