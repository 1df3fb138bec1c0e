/*
 * Checks the JSON writer and reader and the hooks by which callers change them. dumps and dump
 * turn a Value into text through an encoder object, and loads and load build a Value from text,
 * with optional parsers for numbers. Numbers keep their exact digits on the way in and out by way
 * of Decimal, which the round trip at the end relies on. Failures are compared by type and full
 * message. Nesting is limited so that deep input fails with an error.
 */
#include "Core/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "Core/uuid.hpp"

namespace Core::json {
namespace {

using namespace std::string_literals;

DateTime dt(int us, std::optional<int> offset) {
    return DateTime{Date{2023, 5, 17}, Time{14, 3, 22, us, offset}};
}

/// How a case is written: indentation and ensure_ascii.
struct Layout {
    // A case that gives {} as its layout gets these values: four spaces and unescaped non-ASCII
    // text.
    std::optional<int> indent = 4;
    bool ensure_ascii = false;
};
// No indent at all puts everything on one line, which differs from indent 0, where line breaks
// stay and only the spaces go.
const Layout ONE_LINE{std::nullopt, false};
const Layout ASCII{std::nullopt, true};

TEST(JsonTest, Dumps) {
    struct Case {
        std::string name;
        Value value;
        Layout layout;
        std::string text;
    };
    const Case cases[] = {
        {"decimal kept exact", Mapping{{"a", Decimal{"0.10"}}}, {}, "{\n    \"a\": 0.10\n}"},
        {"long decimal", Decimal{"123456789123.45678123456"}, {}, "123456789123.45678123456"},
        {"decimal with exponent", Sequence{Decimal{"1E+5"}, Decimal{"-0.0"}}, ONE_LINE,
         "[1E+5, -0.0]"},
        {"nested, indent 4",
         Mapping{{"a", Sequence{1, 2.5, true, nullptr}}, {"b", Mapping{}}, {"c", Sequence{}}},
         {},
         "{\n    \"a\": [\n        1,\n        2.5,\n        true,\n        null\n    ],\n"
         "    \"b\": {},\n    \"c\": []\n}"},
        {"nested, one line",
         Mapping{{"a", Sequence{1, 2.5, true, nullptr}}, {"b", Mapping{}}, {"c", Sequence{}}},
         ONE_LINE, "{\"a\": [1, 2.5, true, null], \"b\": {}, \"c\": []}"},
        {"indent 0", Sequence{1, Mapping{{"k", "v"}}}, {0, false}, "[\n1,\n{\n\"k\": \"v\"\n}\n]"},
        {"indent 2", Mapping{{"k", Sequence{1}}}, {2, false}, "{\n  \"k\": [\n    1\n  ]\n}"},
        {"tuple and set",
         Sequence{Sequence({1, 2}, SequenceKind::Tuple), Sequence({3}, SequenceKind::Set)},
         ONE_LINE, "[[1, 2], [3]]"},
        {"path", Mapping{{"p", PathValue{"a/b", PathFlavour::Posix}}}, ONE_LINE,
         "{\"p\": \"a/b\"}"},
        {"date", Date{2023, 5, 7}, {}, "\"2023-05-07\""},
        {"UUID in its hyphenated form",
         Sequence{parse_uuid("urn:uuid:0123456789ABCDEF0123456789abcdef")}, ONE_LINE,
         "[\"01234567-89ab-cdef-0123-456789abcdef\"]"},
        {"date-time without zone", dt(0, std::nullopt), {}, "\"2023-05-17T14:03:22\""},
        {"date-time with microseconds", dt(5, 0), {}, "\"2023-05-17T14:03:22.000005+00:00\""},
        {"date-time east", dt(123456, 7200), {}, "\"2023-05-17T14:03:22.123456+02:00\""},
        {"date-time west", dt(0, -19800), {}, "\"2023-05-17T14:03:22-05:30\""},
        {"offset with seconds", dt(0, 3661), {}, "\"2023-05-17T14:03:22+01:01:01\""},
        {"non-ASCII as is",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xF0\x9F\x98\x80",
         {},
         "\"Gr\xC3\xBC\xC3\x9F"
         "e \xF0\x9F\x98\x80\""},
        {"ensure_ascii",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xF0\x9F\x98\x80",
         ASCII, "\"Gr\\u00fc\\u00dfe \\ud83d\\ude00\""},
        {"escapes",
         std::string("q\"b\\s\n\r\t\b\f\x01\x1f\x7f"),
         {},
         "\"q\\\"b\\\\s\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\""},
        {"DEL with ensure_ascii", "\x7f", ASCII, "\"\\u007f\""},
        {"floats", Sequence{1.0, 1e16, 0.1, -0.0}, ONE_LINE, "[1.0, 1e+16, 0.1, -0.0]"},
        {"non-finite floats",
         Sequence{std::nan(""), std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity()},
         ONE_LINE, "[NaN, Infinity, -Infinity]"},
        {"integers", Sequence{std::numeric_limits<int64_t>::min(), 0}, ONE_LINE,
         "[-9223372036854775808, 0]"},
        {"keys of other kinds",
         Mapping{{1, "i"},
                 {1.5, "f"},
                 {true, "b"},
                 {nullptr, "n"},
                 {Date{2000, 1, 2}, "d"},
                 {PathValue{"x\\y", PathFlavour::Windows}, "p"},
                 {Uuid{}, "u"}},
         ONE_LINE,
         "{\"1\": \"i\", \"1.5\": \"f\", \"true\": \"b\", \"null\": \"n\", \"2000-01-02\": \"d\", "
         "\"x\\\\y\": \"p\", \"00000000-0000-0000-0000-000000000000\": \"u\"}"},
        {"non-ASCII key escaped", Mapping{{"\xC3\xA9", 1}}, ASCII, "{\"\\u00e9\": 1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            dumps(c.value, {.indent = c.layout.indent, .ensure_ascii = c.layout.ensure_ascii}),
            c.text);
    }
}

TEST(JsonTest, DumpFailures) {
    struct Case {
        Value value;
        bool plain_encoder;
        std::string message;
        bool type_error;
    };
    // A Decimal is refused as a key even though the default encoder writes it as a value. For a
    // Record the message gives the record's own name, Point. Wrong kinds raise TypeError; a right
    // kind with bad contents, such as the byte 0xff, raises ValueError.
    const Case cases[] = {
        {Time{1, 2, 3, 0, std::nullopt}, false, "Object of type time is not JSON serializable",
         true},
        {Sequence{Record{"Point", {{"x", 1}}}}, false,
         "Object of type Point is not JSON serializable", true},
        {Decimal{"1.5"}, true, "Object of type Decimal is not JSON serializable", true},
        {Mapping{{Sequence{1}, 2}}, false, "keys must be str, int, float, bool or None, not list",
         true},
        {Mapping{{Decimal{"1"}, 2}}, false,
         "keys must be str, int, float, bool or None, not Decimal", true},
        {std::string("a\xff"), false, "text is not valid UTF-8: 'a\\xff'", false},
        {Decimal{"1.5x"}, false, "Decimal text '1.5x' is not a number", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            DumpSettings settings;
            // The plain encoder does not know Decimal; left unset, the default one would write 1.5
            // and the case would not fail.
            if (c.plain_encoder) settings.encoder = std::make_shared<JsonEncoder>();
            dumps(c.value, settings);
            ADD_FAILURE() << "no failure";
        } catch (const TypeError& e) {
            // The message alone would not show which of the two types was thrown, so each handler
            // also checks the flag.
            EXPECT_TRUE(c.type_error);
            EXPECT_EQ(e.message(), c.message);
        } catch (const ValueError& e) {
            EXPECT_FALSE(c.type_error);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(JsonTest, CallersEncoderWritesFurtherKinds) {
    struct TimeEncoder final : DecimalJsonEncoder {
        void encode_other(const Value& value, std::string& out) const override {
            // Kinds other than Time are passed on to the base class; if they were dropped here,
            // nothing would be appended for them and the text would be broken.
            if (value.kind() != ValueKind::Time)
                return DecimalJsonEncoder::encode_other(value, out);
            out += "\"" + std::to_string(value.as_time().hour) + "h\"";
        }
    };
    const DumpSettings settings{.indent = std::nullopt, .encoder = std::make_shared<TimeEncoder>()};
    EXPECT_EQ(dumps(Sequence{Time{7, 0, 0, 0, std::nullopt}, Decimal{"0.10"}}, settings),
              "[\"7h\", 0.10]");
}

TEST(JsonTest, Loads) {
    struct Case {
        std::string text;
        std::string repr;  // of the value read
    };
    // A number with a fraction or exponent becomes a Decimal that keeps its digits, so 1.50 stays
    // 1.50. Integers stay integers within 64 bits: 9223372036854775807 does, and one more becomes
    // a Decimal. The integer -0 loses its sign, while -0.0 keeps it. For a repeated key the last
    // value wins at the place of the first, so b stays ahead of a and holds 3.
    const Case cases[] = {
        {"[1, 1.50, 0.10, -0.0, 1e5, 1.5e-7, 0.0000001, 0.000001, 1E+2, 1.0E+2, 0e-7, 5e0]",
         "[1, Decimal('1.50'), Decimal('0.10'), Decimal('-0.0'), Decimal('1E+5'), "
         "Decimal('1.5E-7'), Decimal('1E-7'), Decimal('0.000001'), Decimal('1E+2'), "
         "Decimal('1.0E+2'), Decimal('0E-7'), Decimal('5')]"},
        {"123456789123.45678123456", "Decimal('123456789123.45678123456')"},
        {"1e400", "Decimal('1E+400')"},
        {"[9223372036854775807, -9223372036854775808, 9223372036854775808, "
         "-9223372036854775809, 123456789012345678901234567890]",
         "[9223372036854775807, -9223372036854775808, Decimal('9223372036854775808'), "
         "Decimal('-9223372036854775809'), Decimal('123456789012345678901234567890')]"},
        {"-0", "0"},
        {"{\"b\": 1, \"a\": [true, false, null], \"b\": 3}", "{'b': 3, 'a': [True, False, None]}"},
        {"{}", "{}"},
        {" [ ] ", "[]"},
        {"\"a\\\"b\\\\c\\n\"", "'a\"b\\\\c\\n'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(repr(loads(c.text)), c.repr);
    }
    EXPECT_EQ(loads("\"\\u00fc\\ud83d\\ude00\"").as_text(), "\xC3\xBC\xF0\x9F\x98\x80");
}

TEST(JsonTest, CallersNumberParsers) {
    LoadSettings settings;
    settings.parse_float = [](std::string_view text) {
        return Value(std::stod(std::string(text)));
    };
    // The parser gets the text as written, so the 20 digits of the last number reach it whole
    // although they do not fit in 64 bits.
    settings.parse_int = [](std::string_view text) { return Value("int:" + std::string(text)); };
    EXPECT_EQ(repr(loads("[1.5, 2, 99999999999999999999]", settings)),
              "[1.5, 'int:2', 'int:99999999999999999999']");
}

TEST(JsonTest, MalformedTextFails) {
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {"[1,",
         "parse error at line 1, column 4: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal"},
        {"{\"a\" 1}",
         "parse error at line 1, column 6: syntax error while parsing object "
         "separator - unexpected number literal; expected ':'"},
        {"[1] x",
         "parse error at line 1, column 5: syntax error while parsing value - invalid "
         "literal; last read: '1] x'; expected end of input"},
        {"",
         "parse error at line 1, column 1: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal"},
        // The parser stops at a NUL byte as at the end of the text: what
        // follows the value must still be blanks only.
        {"123\0"
         "00"s,
         "parse error at line 1, column 4: syntax error while parsing value - unexpected "
         "NUL byte after the value; expected end of input"},
        {"{\"a\": [1]}\n  \0"s,
         "parse error at line 2, column 3: syntax error while parsing value - unexpected "
         "NUL byte after the value; expected end of input"},
        {"\"text\" \0 \"more\""s,
         "parse error at line 1, column 8: syntax error while parsing value - unexpected "
         "NUL byte after the value; expected end of input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            loads(c.text);
            ADD_FAILURE() << "no failure";
        } catch (const JSONDecodeError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The byte 0xff never occurs in UTF-8, so the text fails although its JSON structure is
    // complete.
    EXPECT_THROW(loads("\"\xff\""), ValueError);
    // Read from a stream, the same text fails the same way.
    std::istringstream in("[1]\0[2]"s);
    // The stream holds all 7 bytes, and the second array after the NUL must cause a failure, not
    // be silently left unread.
    try {
        load(in);
        ADD_FAILURE() << "no failure";
    } catch (const JSONDecodeError& e) {
        EXPECT_EQ(e.message(),
                  "parse error at line 1, column 4: syntax error while parsing value - unexpected "
                  "NUL byte after the value; expected end of input");
    }
    // Blanks after the value are allowed.
    EXPECT_EQ(loads("[1] \n\t\r\n"), loads("[1]"));
}

TEST(JsonTest, NestingIsBoundedWithoutExhaustingTheStack) {
    auto nested = [](std::size_t depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    // Exactly 256 levels still work, in both reading and writing.
    EXPECT_EQ(dumps(loads(nested(MAX_NESTING_DEPTH, '[', ']')), {.indent = std::nullopt}),
              nested(MAX_NESTING_DEPTH, '[', ']'));
    // Objects count like arrays: 255 arrays around one object make 256 levels, the most allowed.
    EXPECT_NO_THROW(loads(std::string(MAX_NESTING_DEPTH - 1, '[') + "{}" +
                          std::string(MAX_NESTING_DEPTH - 1, ']')));
    // One level too many fails, also when the innermost one is an object. The last text never
    // closes its brackets, yet the error names the depth and not the missing end, so the limit
    // acts while the text is being read.
    for (const std::string& text :
         {nested(MAX_NESTING_DEPTH + 1, '[', ']'), nested(20000, '[', ']'),
          std::string(MAX_NESTING_DEPTH, '[') + "{}" + std::string(MAX_NESTING_DEPTH, ']'),
          std::string(100000, '[')}) {
        SCOPED_TRACE(text.size());
        try {
            loads(text);
            ADD_FAILURE() << "no failure";
        } catch (const JSONDecodeError& e) {
            EXPECT_EQ(e.message(), "arrays and objects nested deeper than 256 levels");
        }
    }
}

TEST(JsonTest, RoundTripThroughStreams) {
    // Written exactly as the writer lays it out, with four spaces, escaped non-ASCII and a capital
    // E in the exponent, so that the output can be compared byte for byte. The big integer and
    // 0.10 would change if they passed through a double.
    const std::string text =
        "{\n    \"app_name\": \"Tessel \\u00e9\",\n    \"size\": 1024,\n    \"ratio\": 0.10,\n"
        "    \"big\": 123456789012345678901234567890,\n    \"list\": [\n        null,\n"
        "        1.5E-7\n    ],\n    \"empty\": {}\n}";
    std::istringstream in(text);
    const Value value = load(in);
    std::ostringstream out;
    dump(value, out, {.ensure_ascii = true});
    EXPECT_EQ(out.str(), text);
    // A second trip with the default settings, where the app name is written unescaped, must still
    // give an equal value.
    EXPECT_EQ(loads(dumps(value)), value);
}

}  // namespace
}  // namespace Core::json
