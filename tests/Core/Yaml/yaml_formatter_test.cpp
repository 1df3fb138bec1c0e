/*
 * Pins down the exact text that dump_formatted_yaml and yaml_formatter() give for values of many
 * kinds, and feeds much of that text back through load_yaml to see that the data survives. The
 * settings objects at the top choose between block and flow layout and between plain and quoted
 * texts, and several tests run the same data through more than one of them. The larger tests loop
 * over tables of cases, with SCOPED_TRACE naming the failing row. Refusals are checked by the
 * message of the exception.
 */
#include "Core/Yaml/yaml_formatter.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "Core/Yaml/commented.hpp"
#include "Core/Yaml/dump_formatted_yaml.hpp"
#include "Core/Yaml/yaml_reader.hpp"
#include "Core/uuid.hpp"

namespace Core::Yaml {
namespace {

// The fields are indent, quote_keys and quote_values, in that order. An empty indent is treated as
// 4 by these tests, and 0 selects flow layout, so {0, false, true} means flow layout with plain
// keys and quoted text values.
const YamlFormatterSettings DEFAULT{};
const YamlFormatterSettings FLOW{0, false, true};
const YamlFormatterSettings PLAIN{std::nullopt, false, false};
const YamlFormatterSettings QUOTED_KEYS{std::nullopt, true, true};
const YamlFormatterSettings INDENT_2{2, false, true};

// Its hide() ignores the value and gives a fixed mask. A dump that went through hide() would
// therefore show the asterisks, which is how the scalar test can tell that the real value was
// written.
class Hidden : public Confidential {
  public:
    std::string kind_name() const override { return "ConfidentialStr"; }
    Value hide(const Value&) const override { return "********"; }
};

// The offset counts seconds, so date_time(5, 3600) is five microseconds past 03:04:05 at +01:00.
DateTime date_time(int microsecond, std::optional<int> offset) {
    return DateTime{Date{2024, 1, 2}, Time{3, 4, 5, microsecond, offset}};
}

// With quoting off, a text stays plain only where that is unambiguous: x y is bare, but 1.0 is
// quoted so that it does not turn into a number, and p,q is quoted in flow layout because a comma
// ends an entry there. Plain keys follow the same rule, hence 'null' and '- x'. The number key 1
// stays bare even under QUOTED_KEYS, since quotes would make it a text.
TEST(YamlFormatterTest, Layouts) {
    struct Case {
        std::string name;
        Value data;
        YamlFormatterSettings settings;
        std::string text;
    };
    // A container inside a sequence starts on the line below its dash, two columns further right
    // whatever the indent is. With indent 1 the dash is at column 1 and its key at column 3; with
    // indent 4 the dash is at 4, the keys at 6, and a list under one of those keys at 6 + 4 = 10.
    // Empty containers stay on their line as {} or [] in both layouts.
    const Case cases[] = {
        {"text value quoted, key plain", Mapping{{"a", "x"}}, DEFAULT, "a: 'x'"},
        {"keys keep their order", Mapping{{"b", 1}, {"a", 2}}, DEFAULT, "b: 1\na: 2"},
        {"list under a key", Mapping{{"list", Sequence{1, "two"}}}, DEFAULT,
         "list:\n    - 1\n    - 'two'"},
        {"nested mappings", Mapping{{"a", Mapping{{"b", Mapping{{"c", 1}}}, {"d", 2}}}}, DEFAULT,
         "a:\n    b:\n        c: 1\n    d: 2"},
        {"containers as items start below their dash",
         Mapping{{"l", Sequence{Mapping{{"a", 1}, {"b", Sequence{2}}}, Sequence{1, 2}, "x"}}},
         DEFAULT,
         "l:\n"
         "    -\n"
         "      a: 1\n"
         "      b:\n"
         "          - 2\n"
         "    -\n"
         "      - 1\n"
         "      - 2\n"
         "    - 'x'"},
        {"sequence at the top", Sequence{1, Mapping{{"a", 1}}, Sequence{Value(Sequence{2})}},
         DEFAULT, "- 1\n-\n  a: 1\n-\n  -\n    - 2"},
        {"empty containers", Mapping{{"m", Mapping{}}, {"s", Sequence{}}}, DEFAULT, "m: {}\ns: []"},
        {"empty mapping at the top", Mapping{}, DEFAULT, "{}"},
        {"empty sequence at the top", Sequence{}, DEFAULT, "[]"},
        {"scalar at the top", "x", DEFAULT, "'x'"},
        {"indent 2", Mapping{{"a", Mapping{{"b", Sequence{1, Mapping{{"c", 2}}}}}}}, INDENT_2,
         "a:\n  b:\n    - 1\n    -\n      c: 2"},
        {"indent 1",
         Mapping{{"a", Sequence{Mapping{{"c", 2}}}}},
         {1, false, true},
         "a:\n -\n   c: 2"},
        {"flow layout",
         Mapping{{"a", "x"}, {"l", Sequence{1, Mapping{{"k", "v"}}, Sequence{}}}, {"e", Mapping{}}},
         FLOW, "{a: 'x', l: [1, {k: 'v'}, []], e: {}}"},
        {"flow layout, single-entry mappings in a sequence in braces",
         Sequence{Mapping{{"a", 1}}, Mapping{{"b", Sequence{Mapping{{"c", 2}}}}}}, FLOW,
         "[{a: 1}, {b: [{c: 2}]}]"},
        {"flow layout, plain texts",
         Mapping{{"a", "x y"}, {"b", "p,q"}, {"c", "[x]"}},
         {0, false, false},
         "{a: x y, b: 'p,q', c: '[x]'}"},
        {"quoted keys", Mapping{{"a", "x"}, {1, "y"}}, QUOTED_KEYS, "'a': 'x'\n1: 'y'"},
        {"plain values", Mapping{{"a", "x y"}, {"b", "yes"}, {"c", "1.0"}}, PLAIN,
         "a: x y\nb: 'yes'\nc: '1.0'"},
        {"keys that need quotes", Mapping{{"a: b", 1}, {"", 2}, {"null", 3}, {"- x", 4}}, DEFAULT,
         "'a: b': 1\n'': 2\n'null': 3\n'- x': 4"},
        {"tuples and sets are sequences",
         Sequence{Sequence({1, 2}, SequenceKind::Tuple), Sequence({3}, SequenceKind::Set)}, FLOW,
         "[[1, 2], [3]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dump_formatted_yaml(c.data, c.settings), c.text);
    }
}

// Decimals, paths and UUIDs have no YAML scalar form of their own and come out as quoted texts,
// while dates and date-times stand bare. Floats keep a mark that separates them from integers, so
// 1.0 does not shrink to 1.
TEST(YamlFormatterTest, ScalarsInTheirStandardForm) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string name;
        Value value;
        std::string text;
    };
    // Single quotes are the normal form, with an inner quote doubled. Double quotes take over when
    // a character needs an escape, such as a line break, a control character, a byte-order mark or
    // a byte that is not UTF-8. The control character row passes the length 4 because the string
    // would otherwise end at its NUL.
    const Case cases[] = {
        {"null", Value(), "null"},
        {"true", true, "true"},
        {"false", false, "false"},
        {"integer", -42, "-42"},
        {"large integer", std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {"float", 1.0, "1.0"},
        {"fraction", 0.1, "0.1"},
        {"large float", 1e16, "1.0e+16"},
        {"small float", 1.5e-5, "1.5e-05"},
        {"infinity", inf, ".inf"},
        {"minus infinity", -inf, "-.inf"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), ".nan"},
        {"decimal as text", Decimal{"0.10"}, "'0.10'"},
        {"posix path as text", PathValue{"a/b c", PathFlavour::Posix}, "'a/b c'"},
        {"windows path as text", PathValue{"C:\\x\\y", PathFlavour::Windows}, "'C:\\x\\y'"},
        {"UUID as text", parse_uuid("{12345678-9ABC-DEF0-0123-456789ABCDEF}"),
         "'12345678-9abc-def0-0123-456789abcdef'"},
        {"date", Date{2024, 1, 2}, "2024-01-02"},
        {"date-time", date_time(0, std::nullopt), "2024-01-02 03:04:05"},
        {"date-time with zone", date_time(5, 3600), "2024-01-02 03:04:05.000005+01:00"},
        {"single quote doubled", "it's", "'it''s'"},
        {"line break", "a\nb", "\"a\\nb\""},
        {"control characters", std::string("\x01\x1b\x7f\0", 4), "\"\\x01\\e\\x7F\\0\""},
        {"unicode line separators", "\xC2\x85\xE2\x80\xA8\xE2\x80\xA9", "\"\\x85\\L\\P\""},
        {"byte-order mark", "\xEF\xBB\xBFx", "\"\\uFEFFx\""},
        {"backslash and quote in double quotes", "\"\\\n", "\"\\\"\\\\\\n\""},
        {"byte that is not UTF-8", "a\xFF", "\"a\\xFF\""},
        {"unicode as it is", "\xC3\xA9 \xF0\x9F\x98\x80", "'\xC3\xA9 \xF0\x9F\x98\x80'"},
        {"confidential as its value", Value("s3cret").with_confidential(std::make_shared<Hidden>()),
         "'s3cret'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row is checked twice, as a mapping value in block layout and as a sequence item in
        // flow layout, so a scalar's text must not depend on where it stands.
        EXPECT_EQ(dump_formatted_yaml(Mapping{{"k", c.value}}), "k: " + c.text);
        EXPECT_EQ(dump_formatted_yaml(Sequence{c.value}, FLOW), "[" + c.text + "]");
    }
}

// Keys that are not texts are written without quotes where YAML has a form for them, even though
// the text values beside them are quoted.
TEST(YamlFormatterTest, NonTextKeysInTheirYamlForm) {
    Mapping m{{1, "a"},
              {true, "b"},
              {nullptr, "c"},
              {1.5, "d"},
              {Date{2024, 1, 2}, "e"},
              {Decimal{"1.50"}, "f"},
              {Uuid{}, "g"}};
    EXPECT_EQ(dump_formatted_yaml(m),
              "1: 'a'\ntrue: 'b'\nnull: 'c'\n1.5: 'd'\n2024-01-02: 'e'\n'1.50': 'f'\n"
              "'00000000-0000-0000-0000-000000000000': 'g'");
    // The round trip is not exact for every kind: the reader makes no dates, decimals or UUIDs, so
    // those three keys return as texts while the int, bool, null and float keys keep their kind.
    EXPECT_EQ(load_yaml(dump_formatted_yaml(m, PLAIN)),
              Value(Mapping{{1, "a"},
                            {true, "b"},
                            {nullptr, "c"},
                            {1.5, "d"},
                            {"2024-01-02", "e"},
                            {"1.50", "f"},
                            {"00000000-0000-0000-0000-000000000000", "g"}}));
}

// The quoting style of the source is not carried over: x, y and z are read from three different
// styles and all come out in single quotes.
TEST(YamlFormatterTest, DoubleQuotedValueReadIsWrittenInSingleQuotes) {
    std::optional<Value> doc = load_yaml("a: \"x\"\nb: 'y'\nc: z\n");
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(dump_formatted_yaml(*doc), "a: 'x'\nb: 'y'\nc: 'z'");
}

TEST(YamlFormatterTest, LongKeysAreExplicit) {
    std::string key(1100, 'k');
    Mapping m{{key, 1}, {"n", Mapping{{key, Sequence{2}}}}};
    std::string text = dump_formatted_yaml(m);
    EXPECT_EQ(text, "? " + key + "\n: 1\n'n':\n    ? " + key + "\n    :\n        - 2");
    EXPECT_EQ(load_yaml(text), Value(m));
    std::string flow = dump_formatted_yaml(m, FLOW);
    EXPECT_EQ(flow, "{? " + key + ": 1, 'n': {? " + key + ": [2]}}");
    EXPECT_EQ(load_yaml(flow), Value(m));
}

// dumps() adds the final line break that dump_formatted_yaml leaves out. The argument 0 gives flow
// layout, and no argument gives an indent of 4.
TEST(YamlFormatterTest, DumpsEndsWithALineBreak) {
    EXPECT_EQ(yaml_formatter().dumps(Mapping{{"a", 1}}), "a: 1\n");
    EXPECT_EQ(yaml_formatter(0).dumps(Mapping{{"a", 1}}), "{a: 1}\n");
    EXPECT_EQ(yaml_formatter().indent(), 4);
    EXPECT_EQ(yaml_formatter(2, true, false).quote_keys(), true);
    EXPECT_EQ(yaml_formatter(2, true, false).quote_values(), false);
}

TEST(YamlFormatterTest, NegativeIndentIsRefused) {
    try {
        // The check happens when the formatter is made, before any data is dumped.
        yaml_formatter(-1);
        FAIL() << "no failure";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "indent must not be negative: -1");
    }
}

// There is no fallback to a text: a value without a YAML form makes the whole dump throw, whether
// it is at the top, inside a list, a mapping value or a key. A bare time is refused although dates
// and date-times are written.
TEST(YamlFormatterTest, CannotRepresent) {
    struct Case {
        std::string name;
        Value data;
        std::string message;
    };
    const Value object = Object{"zazodeverovev.impl.Thing", "thing", "<Thing 1>"};
    const Value record = Record{"Point", {{"x", 1}, {"y", "a"}}};
    const Value time = Time{1, 2, 0, 0, std::nullopt};
    const Case cases[] = {
        {"object", object, "Cannot represent zazodeverovev.impl.Thing object: <Thing 1>"},
        {"record in a list", Sequence{1, record},
         "Cannot represent Point object: Point(x=1, y='a')"},
        {"time as a value", Mapping{{"t", time}},
         "Cannot represent time object: datetime.time(1, 2)"},
        {"time as a key", Mapping{{time, 1}}, "Cannot represent time object: datetime.time(1, 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& settings : {DEFAULT, FLOW}) {
            try {
                dump_formatted_yaml(c.data, settings);
                // ADD_FAILURE records the failure and lets the loops go on, where FAIL would
                // return from the test and leave the remaining rows unchecked.
                ADD_FAILURE() << "no failure";
            } catch (const Error& e) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
    }
}

// Starts from commented_map() because the comment setters used below need a mapping that can carry
// comments. Entries are set one by one, so they keep the order of the list.
Value commented(std::initializer_list<std::pair<Value, Value>> entries) {
    Value v = commented_map();
    for (const auto& [k, x] : entries) v.as_mapping().set(k, x);
    return v;
}

TEST(YamlFormatterTest, EndOfLineComments) {
    Value items = commented_seq();
    items.as_sequence().push_back("x");
    items.as_sequence().push_back(Mapping{{"k", 1}});
    items.as_sequence().push_back(2);
    // set_eol_comment takes bare words and the '# ' is supplied, giving "# item source". A text
    // that already starts with '#', like "#a container" below, is kept as it is.
    set_eol_comment(items.as_sequence(), 0, "item source");
    set_eol_comment(items.as_sequence(), 1, "a mapping item");

    Value inner = commented({{"c", 3}, {"d", 4}});
    // A stored comment may hold line breaks. The two leading ones end the line of c and leave an
    // empty line, after which the comment stands at the indentation of the next key.
    set_stored_eol_comment(inner.as_mapping(), "c", "\n\n# from nested.yaml:2:5");
    set_stored_eol_comment(inner.as_mapping(), "d", " # by default");

    // inner and items already have their comments when they go into root, so those comments have
    // to travel with the values to appear in the dump.
    Value root = commented({{"a", 1}, {"b", inner}, {"l", items}, {"e", "v"}, {"f", 5}});
    Mapping& m = root.as_mapping();
    set_eol_comment(m, "a", "by default");
    set_eol_comment(m, "b", "#a container");
    // Shows how several lines are tidied: \r\n counts as one break, a line without '#' gets one,
    // blanks before '#' are dropped, and the final break leaves an empty line before f.
    set_stored_eol_comment(m, "e", "# one\r\ntwo\n  # three\n");
    set_stored_eol_comment(m, "f", "#  bad\x1b[31m");

    EXPECT_EQ(dump_formatted_yaml(root),
              "a: 1 # by default\n"
              "b: #a container\n"
              "    c: 3\n"
              "\n"
              "    # from nested.yaml:2:5\n"
              "    d: 4 # by default\n"
              "l:\n"
              "    - 'x' # item source\n"
              "    - # a mapping item\n"
              "      k: 1\n"
              "    - 2\n"
              "e: 'v' # one\n"
              "# two\n"
              "# three\n"
              "\n"
              "f: 5 #  bad\\x1B[31m");
    // A comment runs to the end of its line, so in flow layout the comma comes before it and the
    // next entry starts on a new line. After the last entry the closing bracket also moves to a
    // new line, or the comment would swallow it.
    EXPECT_EQ(dump_formatted_yaml(root, FLOW),
              "{a: 1, # by default\n"
              "b: {c: 3,\n"
              "\n"
              "# from nested.yaml:2:5\n"
              "d: 4 # by default\n"
              "}, #a container\n"
              "l: ['x', # item source\n"
              "{k: 1}, # a mapping item\n"
              "2], e: 'v', # one\n"
              "# two\n"
              "# three\n"
              "\n"
              "f: 5 #  bad\\x1B[31m\n"
              "}");
    // Both layouts read back as the same data.
    for (const auto& settings : {DEFAULT, FLOW, PLAIN, INDENT_2}) {
        // PLAIN and INDENT_2 have no expected text in this test; for them only the data read back
        // is compared.
        EXPECT_EQ(load_yaml(dump_formatted_yaml(root, settings)), root);
    }
}

TEST(YamlFormatterTest, AwkwardTextsReadBackUnchanged) {
    const std::string texts[] = {
        "",
        " ",
        "  lead",
        "trail ",
        "'",
        "''",
        "\"",
        "it's \"x\"",
        "#",
        "a #b",
        "a# b",
        ": ",
        "a: b",
        "a:",
        ":a",
        "a:b",
        "-",
        "- x",
        "-x",
        "--x",
        "?",
        "? x",
        "?x",
        "yes",
        "No",
        "on",
        "OFF",
        "y",
        "~",
        "null",
        "NULL",
        "true",
        "False",
        "1",
        "-1",
        "+1",
        "1.0",
        "1.",
        ".5",
        "0x1F",
        "0o7",
        "0b101",
        "1e3",
        ".inf",
        "-.Inf",
        ".nan",
        "1_000",
        "1:30",
        "2024-01-02",
        "2024-01-02 03:04:05",
        "1.2.3",
        "---",
        "...",
        "--- x",
        "a\nb",
        "\n",
        "\n\n",
        "a\r\nb",
        "tab\there",
        "\ttab",
        "tab\t",
        "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93",
        "emoji \xF0\x9F\x98\x80",
        std::string("\x01\x1b\x7f\0end", 7),
        "\xC2\x85",
        "\xE2\x80\xA8",
        "\xEF\xBB\xBF",
        "\xC2\xA0nbsp\xC2\xA0",
        "[a]",
        "{a}",
        "a, b",
        "a]",
        "a}",
        "*alias",
        "&anchor",
        "!tag",
        "|",
        ">",
        "%",
        "@",
        "`",
        "back\\slash",
        "\\n",
        "<<",
        "=",
        "a  b",
        "http://example.com:8080/x?y=z#frag",
        "C:\\Users\\u",
        std::string(2000, 'w'),
    };
    // The last settings add flow layout with quoted keys and plain values, which none of the named
    // ones cover.
    for (const auto& settings :
         {DEFAULT, FLOW, PLAIN, QUOTED_KEYS, YamlFormatterSettings{0, true, false}}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(repr(text) + " indent " + std::to_string(settings.indent.value_or(4)) +
                         (settings.quote_values ? " quoted" : " plain"));
            // Puts each text in three places with different quoting needs: as a key, as a mapping
            // value, and as an item at two sequence depths.
            Mapping data{{text, text}, {"list", Sequence{text, Sequence{text}}}};
            std::string yaml = dump_formatted_yaml(data, settings);
            try {
                // load_yaml returns an optional, so a dump that reads as no document compares
                // unequal here instead of being dereferenced.
                EXPECT_EQ(load_yaml(yaml), Value(data)) << yaml;
            } catch (const YamlError& e) {
                ADD_FAILURE() << e.what() << "\n" << yaml;
            }
        }
    }
}

}  // namespace
}  // namespace Core::Yaml
