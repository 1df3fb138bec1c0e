/*
 * Checks how a format string and a log record turn into text. The cases build a LogRecord by hand,
 * with no logger or handler, and pass it to a Formatter. Formatting also writes to the record: the
 * time stamp and the failure description stay in its fields, so several calls on one record are
 * not independent, and some tests rely on that.
 */
#include "Core/Logging/formatter.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "Core/Logging/levels.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/error.hpp"

namespace Core::Logging {
namespace {

// A new Formatter is made on each call, so whatever carries over from one call to the next must be
// in the record; that is why it is taken by non-const reference. No datefmt and an empty one
// differ: the first gives the default stamp, the second an empty text.
std::string format(const std::string& fmt, LogRecord& record,
                   std::optional<std::string> datefmt = std::nullopt) {
    return Formatter(fmt, std::move(datefmt)).format(record);
}

TEST(Formatter, FillsStandardFieldsWithConversions) {
    std::vector<Value> args{"x", 3};
    LogRecord record("app.part", WARNING, "m %s %d", args, std::source_location::current());
    struct Case {
        const char* fmt;
        std::string expected;
    };
    // Width and flags work on fields as in a plain conversion: WARNING has seven letters, so "-8s"
    // adds one space on the right, and level 30 under "04d" becomes 0030.
    const Case cases[] = {
        {"%(name)s:%(levelname)s:%(message)s", "app.part:WARNING:m x 3"},
        {"[%(levelname)-8s]|%(levelno)04d", "[WARNING ]|0030"},
        {"%(filename)s %(module)s %(funcName)s", "formatter_test.cpp formatter_test TestBody"},
        {"%(msg)r %(args)s", "'m %s %d' ('x', 3)"},
        {"%(threadName)s %(processName)s %(exc_text)s", "MainThread MainProcess None"},
        {"100%% %(message).3s", "100% m x"},
        {"%(lineno)d", std::to_string(record.lineno)},
        {"%(thread)12d",
         [&] {
             // The thread id is not known beforehand, so the padding is worked out from the
             // record: an id of five digits gets seven spaces in front.
             std::string t = std::to_string(record.thread);
             return std::string(12 - t.size(), ' ') + t;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_EQ(format(c.fmt, record), c.expected);
    }
    EXPECT_EQ(Formatter().format(record), "m x 3") << "the default format is the message";
}

TEST(Formatter, RefusesMalformedFormatsAndOtherStyles) {
    // The constructor itself must throw, before any record is formatted. "%s" is a valid
    // conversion but names no field, so it is refused too.
    for (const char* fmt : {"no fields", "%(message)", "%s", "%(message)s %", "%(message)y"}) {
        SCOPED_TRACE(fmt);
        try {
            Formatter f(fmt);
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Invalid format " + repr(std::string(fmt)) + " for '%' style");
        }
    }
    try {
        Formatter f("{message}", std::nullopt, "{");
        FAIL() << "no failure";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "Style must be one of: %");
    }
}

TEST(Formatter, TimeStampsByDateFormat) {
    LogRecord record("t", INFO, "m", {}, std::source_location::current());
    // The seconds fall in November 2023, so "%Y" gives 2023 in any time zone, while the pattern
    // below leaves open the digits that depend on the zone.
    record.created_ns = 1'700'000'000'078'900'000;  // .078 9
    record.msecs = 78;
    std::string stamp = format("%(asctime)s", record);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,078)")))
        << stamp;
    EXPECT_EQ(record.asctime, stamp);
    EXPECT_EQ(format("%(asctime)s", record, "%Y"), "2023");
    EXPECT_EQ(format("[%(asctime)s]", record, ""), "[]");
    EXPECT_EQ(Formatter("%(message)s").usesTime(), false);
}

TEST(Formatter, MissingFieldIsAKeyErrorAndAddedFieldsAreFound) {
    LogRecord record("t", INFO, "m", {}, std::source_location::current());
    try {
        format("%(color_levelname)s", record);
        FAIL() << "no failure";
    } catch (const KeyError& e) {
        EXPECT_STREQ(e.what(), "'color_levelname'");
    }
    record.set_field("color_levelname", "INFO!");
    // The added field keeps its number type, which lets "%03d" turn 3 into 003.
    record.set_field("size", 3);
    EXPECT_EQ(format("%(color_levelname)s %(size)03d", record), "INFO! 003");
}

TEST(Formatter, AppendsFailureOnceCachedAndStackAfterIt) {
    auto error = std::make_exception_ptr(KeyError("'k'"));
    LogRecord record("t", ERROR, "m", {}, std::source_location::current(), error,
                     "Stack (most recent call last):\n  at f");
    std::string text = format("%(message)s", record);
    // Line ends at the end of the description are dropped, since the formatter puts a single one
    // between the parts.
    std::string description = describe_failure(error);
    while (description.ends_with('\n')) description.pop_back();
    EXPECT_EQ(record.exc_text, description);
    EXPECT_EQ(text, "m\n" + description + "\nStack (most recent call last):\n  at f");
    // The exception is still attached, yet the next text shows "cached": a filled exc_text is used
    // instead of describing the failure again.
    record.exc_text = "cached";
    EXPECT_EQ(format("%(message)s", record), "m\ncached\nStack (most recent call last):\n  at f");
}

}  // namespace
}  // namespace Core::Logging
