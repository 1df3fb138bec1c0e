/*
 * Checks text formatting at two levels with tables of inputs and expected results. format_value
 * applies one format spec to one value, and format_template finds the replacement fields of a
 * template, picks their arguments and formats them by the same kind of spec. The rules and the
 * error texts are those of Python's format strings, so a changed word in a message fails a test
 * too. Bad specs and templates are told apart from missing arguments by the type of the exception.
 */
#include "Core/App/format_template.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core/error.hpp"

namespace Core::App {
namespace {

// One value, the spec applied to it and the exact text that has to come out.
struct SpecCase {
    Value value;
    const char* spec;
    const char* expected;
};

TEST(FormatValue, SpecsOfTextsAndNumbers) {
    // Width and precision count characters, not bytes: "äöü" with "·>5.2" is cut to two letters
    // and gets three fill dots. A zero before the width fills after the sign for numbers but on
    // the right for texts. With grouping, a separator may not come first, so the result can be one
    // wider than asked: 65535 with "010_x" would reach only 9 characters with eight digits, so it
    // gets nine digits and is 11 long. A bool is "True" with an empty spec and the number 1 with
    // the others.
    const SpecCase cases[] = {
        {"ab", "", "ab"},
        {"ab", "5", "ab   "},
        {"ab", ">5", "   ab"},
        {"ab", "*^7", "**ab***"},
        {"abcdef", ".3", "abc"},
        {"äöü", "·>5.2", "···äö"},
        {"ab", "05", "ab000"},
        {42, "", "42"},
        {42, "5", "   42"},
        {42, "<5", "42   "},
        {-42, "06", "-00042"},
        {-42, "=+6", "-   42"},
        {42, "+", "+42"},
        {42, " ", " 42"},
        {255, "#x", "0xff"},
        {255, "#06X", "0X00FF"},
        {5, "b", "101"},
        {8, "#o", "0o10"},
        {1234567, ",", "1,234,567"},
        {1234, "09,", "0,001,234"},
        {1234, "06,", "01,234"},
        {1234, "05,", "1,234"},
        {-1234, "08,", "-001,234"},
        {65535, "010_x", "0_0000_ffff"},
        {0xabcde, "_X", "A_BCDE"},
        {-1234567, "_", "-1_234_567"},
        {65535, "_x", "ffff"},
        {1048575, "_b", "1111_1111_1111_1111_1111"},
        {65, "c", "A"},
        {0x20AC, "c", "€"},
        {65, "3c", "  A"},
        {7, ".2f", "7.00"},
        {INT64_MIN, "", "-9223372036854775808"},
        {true, "", "True"},
        {true, ">3", "  1"},
        {3.14159, ".2f", "3.14"},
        {3.14159, "08.3f", "0003.142"},
        {-0.5, "+.1f", "-0.5"},
        {0.5, "+.1f", "+0.5"},
        {1234.5, ",.2f", "1,234.50"},
        {1234.5, "e", "1.234500e+03"},
        {1234.5, ".2E", "1.23E+03"},
        {0.25, "%", "25.000000%"},
        {0.25, ".0%", "25%"},
        {1234.5, "g", "1234.5"},
        {1e20, "g", "1e+20"},
        {2.0, ".3", "2.0"},
        {123.0, ".2", "1.2e+02"},
        {1.5, "", "1.5"},
        {1.5, ">6", "   1.5"},
        {1e16, "", "1e+16"},
        {-0.0, "", "-0.0"},
        {INFINITY, "f", "inf"},
        {-INFINITY, "F", "-INF"},
        {NAN, ">5", "  nan"},
        {PathValue{"a/b"}, "", "a/b"},
        {nullptr, "", "None"},
    };
    for (const auto& c : cases) {
        // The value is shown by its repr, which keeps the text "1" and the number 1 apart in the
        // message.
        SCOPED_TRACE(repr(c.value) + " with '" + c.spec + "'");
        EXPECT_EQ(format_value(c.value, c.spec), c.expected);
    }
}

TEST(FormatValue, ZeroPaddingWithGroupingAtTheLargestWidth) {
    // 750,001 digits in groups of three: a comma never comes first.
    const std::string text = format_value(1234, "01000000,");
    // 750,000 digits take 249,999 commas and give 999,999 characters, one short. One more digit
    // brings one more comma, hence 1,000,001.
    EXPECT_EQ(text.size(), 1'000'001u);
    // 750,001 leaves one digit over when divided by three, so the first group is a single zero.
    EXPECT_EQ(text.substr(0, 6), "0,000,");
    EXPECT_EQ(text.substr(text.size() - 8), ",001,234");
    // Here the width is met exactly: 37,879 digits and 12,626 commas. The bool is padded as the
    // number 1.
    EXPECT_EQ(format_value(true, "050505,").size(), 50'505u);
}

TEST(FormatValue, RefusesSpecsTheKindDoesNotTake) {
    struct Case {
        Value value;
        const char* spec;
        const char* message;
    };
    const Case cases[] = {
        {"ab", "d", "Unknown format code 'd' for object of type 'str'"},
        {"ab", "+", "Sign not allowed in string format specifier"},
        {"ab", "=5", "'=' alignment not allowed in string format specifier"},
        {"ab", ",", "Cannot specify ',' with 's'."},
        {"ab", "5q5", "Invalid format specifier '5q5' for object of type 'str'"},
        {1, ".2", "Precision not allowed in integer format specifier"},
        {1, "s", "Unknown format code 's' for object of type 'int'"},
        {255, ",x", "Cannot specify ',' with 'x'."},
        {1.5, "d", "Unknown format code 'd' for object of type 'float'"},
        {1.5, ".f", "Format specifier missing precision"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(repr(c.value) + " with '" + c.spec + "'");
        try {
            format_value(c.value, c.spec);
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            // The texts are compared whole, as they name the code and the kind of value that do
            // not fit.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // None and paths take the empty spec, as the first table shows; with these specs the failure
    // is a TypeError, not the ValueError of the cases above.
    EXPECT_THROW(format_value(nullptr, ">5"), TypeError);
    EXPECT_THROW(format_value(PathValue{"a"}, "s"), TypeError);
}

TEST(FormatTemplate, FieldsTakePositionalAndNamedArguments) {
    const Sequence args{"a", 1, 2.5};
    // The text holds an apostrophe so that !r has to choose double quotes around it.
    const Mapping kwargs{{"user", "me"}, {"width", 6}, {"quote", "it's"}};
    struct Case {
        const char* format;
        const char* expected;
    };
    // A field in a spec is filled in first: "{1:>{width}}" becomes ">6" and puts five spaces
    // before the 1. A named field uses up no automatic number, so in "[{:^{width}}|{:.1f}]" the
    // second "{}" still takes argument 1. Centring "a" in 6 leaves five spaces, two before and
    // three after.
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"{}-{}", "a-1"},
        {"{2}{0}{2}", "2.5a2.5"},
        {"{user}@{user}", "me@me"},
        {"{{literal}} {}", "{literal} a"},
        {"}}{{", "}{"},
        {"[{:>4}]", "[   a]"},
        {"[{1:>{width}}]", "[     1]"},
        {"[{:^{width}}|{:.1f}]", "[  a   |1.0]"},
        {"{quote!r} {0!r} {1!s:>2}", "\"it's\" 'a'  1"},
        {"--opt={}", "--opt=a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(format_template(c.format, args, kwargs), c.expected);
    }
}

TEST(FormatTemplate, MalformedTemplatesAndMissingArguments) {
    const Sequence args{"a", "b", "c"};
    const Mapping kwargs{{"x", 1}};
    struct Case {
        const char* format;
        const char* message;
    };
    // A field may stand inside the spec of another field, but not one level deeper, which the last
    // row tries.
    const Case value_errors[] = {
        {"a}b", "Single '}' encountered in format string"},
        {"ab{", "Single '{' encountered in format string"},
        {"a{0", "expected '}' before end of string"},
        {"{}{0}", "cannot switch from automatic field numbering to manual field specification"},
        {"{0}{}", "cannot switch from manual field specification to automatic field numbering"},
        {"{!x}", "Unknown conversion specifier x"},
        {"{!r5}", "expected ':' after conversion specifier"},
        {"{:{:{}}}", "Max string recursion exceeded"},
    };
    for (const auto& c : value_errors) {
        SCOPED_TRACE(c.format);
        try {
            format_template(c.format, args, kwargs);
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    try {
        // Automatic numbers start at 0, so with three arguments the fourth field asks for index 3.
        format_template("{}{}{}{}", args, kwargs);
        ADD_FAILURE() << "no failure";
    } catch (const IndexError& e) {
        EXPECT_STREQ(e.what(), "Replacement index 3 out of range for positional args tuple");
    }
    try {
        format_template("{y}", args, kwargs);
        ADD_FAILURE() << "no failure";
    } catch (const KeyError& e) {
        // The text of the error is the key in its quoted form.
        EXPECT_STREQ(e.what(), "'y'");
    }
}

}  // namespace
}  // namespace Core::App
