/*
 * Checks percent_format, which fills a format string from a list of values in the manner of
 * Python's % operator. Two tables cover the results and the failures, and a last test covers a
 * missing name. Values are used up in order, unless the format names its fields, in which case a
 * single mapping supplies them.
 */
#include "Core/Logging/percent_format.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Core/error.hpp"

namespace Core::Logging {
namespace {

// args holds one value per conversion, or one mapping for named fields.
struct Case {
    const char* fmt;
    std::vector<Value> args;
    const char* expected;
};

TEST(PercentFormat, ConversionsFlagsWidthsAndPrecisions) {
    // Widths count characters, not bytes: "äö" takes four bytes but still gets two spaces under
    // "%4s". A sign or prefix is part of the width, so -42 under "%05d" is -0042 and 255 under
    // "%#06x" is 0x00ff. "%u" cuts 3.9 to 3, and 2.25 with one decimal gives 2.2 because an exact
    // half goes to the even digit. A mapping may stay unused, as with "plain".
    const Case cases[] = {
        {"%s|%r", {"it's", "a\nb"}, "it's|'a\\nb'"},
        {"%r", {"it's"}, "\"it's\""},
        {"%5s|%-5s|%.2s", {"ab", "ab", "abcdef"}, "   ab|ab   |ab"},
        {"%4s|", {"äö"}, "  äö|"},
        {"%d %i %u", {42, -7, 3.9}, "42 -7 3"},
        {"%05d|%-5d|%+d|% d", {-42, 42, 42, 42}, "-0042|42   |+42| 42"},
        {"%.3d", {5}, "005"},
        {"%x %X %o", {255, 255, 8}, "ff FF 10"},
        {"%#x %#o %#06x", {255, 8, 255}, "0xff 0o10 0x00ff"},
        {"%f|%.2f|%8.3f|%-8.1f|", {1.5, 3.14159, 2.0, 2.25}, "1.500000|3.14|   2.000|2.2     |"},
        {"%e %g %G", {12345.678, 0.0001, 1e20}, "1.234568e+04 0.0001 1E+20"},
        {"%d%%", {50}, "50%"},
        {"%c%c", {65, "é"}, "Aé"},
        {"%s %s %s", {Value(), true, 1.0}, "None True 1.0"},
        {"%d", {true}, "1"},
        {"%s", {Sequence{1, "x"}}, "[1, 'x']"},
        {"%(b)s-%(a)d", {Mapping{{"a", 1}, {"b", "x"}}}, "x-1"},
        {"%s", {Mapping{{"a", 1}}}, "{'a': 1}"},
        {"plain", {Mapping{{"a", 1}}}, "plain"},
        {"%ld", {7}, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_EQ(percent_format(c.fmt, c.args), c.expected);
    }
}

TEST(PercentFormat, MismatchesFailWithTheirMessages) {
    struct Failure {
        const char* fmt;
        std::vector<Value> args;
        const char* message;
        bool type_error;
    };
    // Values that do not suit the format give a TypeError, while a broken format gives a
    // ValueError. Positions count from zero, so the "y" of "%y" is at index 1, and 0x79 is its
    // character code.
    const Failure failures[] = {
        {"%s %s", {1}, "not enough arguments for format string", true},
        {"%s", {1, 2}, "not all arguments converted during string formatting", true},
        {"%d", {"x"}, "%d format: a real number is required, not str", true},
        {"%d", {Value()}, "%d format: a real number is required, not NoneType", true},
        {"%x", {1.5}, "%x format: an integer is required, not float", true},
        {"%f", {"x"}, "must be real number, not str", true},
        {"%c", {"ab"}, "%c requires int or char", true},
        {"%(a)s", {1}, "format requires a mapping", true},
        {"abc %", {1}, "incomplete format", false},
        {"%y", {1}, "unsupported format character 'y' (0x79) at index 1", false},
        {"%(a", {Mapping{{"a", 1}}}, "incomplete format key", false},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.fmt);
        try {
            percent_format(f.fmt, f.args);
            // Notes the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no failure";
        } catch (const TypeError& e) {
            EXPECT_TRUE(f.type_error);
            EXPECT_STREQ(e.what(), f.message);
        } catch (const ValueError& e) {
            EXPECT_FALSE(f.type_error);
            EXPECT_STREQ(e.what(), f.message);
        }
    }
}

TEST(PercentFormat, MissingNamedFieldIsAKeyError) {
    std::vector<Value> args{Mapping{{"a", 1}}};
    try {
        percent_format("%(b)s", args);
        FAIL() << "no failure";
    } catch (const KeyError& e) {
        // The message is the missing key in quotes.
        EXPECT_STREQ(e.what(), "'b'");
    }
}

}  // namespace
}  // namespace Core::Logging
