/*
 * Checks how PreciseTimeFormatter writes fractions of a second and how PrefixedFormatter lays out
 * a record behind a prefix. The prefix comes from format strings that read the record's fields, so
 * the fields must be set before formatting. Later lines, including the text of a failure, are
 * indented to match the first.
 */
#include "Core/Logging/PrefixedFormatter.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "Core/Logging/levels.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/error.hpp"

namespace Core::Logging {
namespace {

TEST(PreciseTimeFormatter, FractionDirectivesGiveCutMicroseconds) {
    LogRecord record("t", INFO, "m", {}, std::source_location::current());
    // The part below one second is 078'912'345 ns. It is cut to 078912 microseconds, never
    // rounded, and "%3f" keeps the first three digits. "%9f" still gives six, "%0f" gives none,
    // and "%%f" is a literal "%f".
    record.created_ns = 1'700'000'000'078'912'345;
    PreciseTimeFormatter formatter;
    struct Case {
        const char* datefmt;
        const char* fraction;  // the text after the time of day
    };
    const Case cases[] = {
        {"%H:%M:%S.%3f", ".078"}, {"%H:%M:%S.%f", ".078912"},  {"%H:%M:%S.%6f", ".078912"},
        {"%H:%M:%S.%0f", "."},    {"%H:%M:%S.%9f", ".078912"}, {"%H:%M:%S.%1f|%%f", ".0|%f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.datefmt);
        std::string stamp = formatter.formatTime(record, std::string(c.datefmt));
        // The time of day depends on the local time zone, so only its shape is checked. It fills
        // eight characters, and the fraction starts right after them.
        ASSERT_TRUE(std::regex_match(stamp.substr(0, 8), std::regex(R"(\d\d:\d\d:\d\d)"))) << stamp;
        EXPECT_EQ(stamp.substr(8), c.fraction);
    }
    std::string plain = formatter.formatTime(record, std::nullopt);
    EXPECT_TRUE(std::regex_match(plain, std::regex(R"(2023-11-1\d \d\d:\d\d:\d\d\.078)"))) << plain;
}

std::string formatted(const PrefixedFormatter& formatter, LogRecord& record) {
    return formatter.format(record);
}

TEST(PrefixedFormatter, ContinuationLinesAlignWithTheVisiblePrefix) {
    LogRecord record("t", INFO, "first\nsecond\nthird", {}, std::source_location::current());
    record.set_field("mark", "\x1b[32m>>\x1b[0m ");
    record.set_field("indent", "  ");
    PrefixedFormatter formatter("%(message)s", "%(mark)s", "%(indent)s");
    // Escape codes take no width: ">> " counts three columns and the indent two, so the later
    // lines start with five spaces.
    EXPECT_EQ(formatted(formatter, record), "\x1b[32m>>\x1b[0m   first\n     second\n     third");

    PrefixedFormatter raw("%(message)s", "%(indent)s");
    EXPECT_EQ(formatted(raw, record), "  first\n  second\n  third");
    // With no prefix the later lines are left as they are.
    PrefixedFormatter bare("%(message)s", std::nullopt);
    EXPECT_EQ(formatted(bare, record), "first\nsecond\nthird");
}

TEST(PrefixedFormatter, WithoutColourTheMessageLosesEscapesButThePrefixKeepsThem) {
    LogRecord record("t", INFO,
                     "\x1b[31mred\x1b[0m \x1b]8;;https://example.com\x1b\\link\x1b]8;;\x1b\\", {},
                     std::source_location::current());
    record.set_field("mark", "\x1b[1m*\x1b[0m");
    // The last argument turns colour off for the message. Both the colour codes and the hyperlink
    // sequences go, leaving "red link", while the mark in the prefix stays bold.
    PrefixedFormatter formatter("%(message)s", "%(mark)s", "", false);
    EXPECT_EQ(formatted(formatter, record), "\x1b[1m*\x1b[0mred link");
}

TEST(PrefixedFormatter, FailureTextAppearsOnceIndentedLikeTheMessage) {
    auto error = std::make_exception_ptr(ValueError("broken"));
    LogRecord record("t", ERROR, "oops", {}, std::source_location::current(), error);
    record.set_field("indent", "    ");
    PrefixedFormatter formatter("%(message)s", "%(indent)s");
    std::string text = formatted(formatter, record);
    ASSERT_TRUE(text.starts_with("    oops\n    ")) << text;
    size_t count = 0;
    for (size_t at = text.find(": broken"); at != std::string::npos;
         at = text.find(": broken", at + 1))
        ++count;
    // The message and the failure text are joined in one output, and the failure must not be
    // written twice.
    EXPECT_EQ(count, 1u) << text;
    // Looks behind every line break, so each line of the failure text must carry the four spaces
    // too.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_EQ(text.compare(at + 1, 4, "    "), 0) << "every line is indented: " << text;
    EXPECT_TRUE(record.exc_info) << "later handlers still see the failure";
    // Formatting leaves the failure's text on the record, next to the exception itself.
    EXPECT_FALSE(record.exc_text.empty());
}

}  // namespace
}  // namespace Core::Logging
