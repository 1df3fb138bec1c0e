/*
 * Checks load_yaml from both sides: which values, key order, positions and anchors it yields for
 * valid text, and which message it gives for text it refuses. Two helpers carry most tests: load()
 * returns the value of a document that must exist, and failure() turns a YamlError into its
 * message so that tables can compare strings. Marks count lines and columns from 0, while messages
 * count them from 1. The last tests cover the limits on text size, nesting depth and node count,
 * including how aliases add to the count.
 */
#include "Core/Yaml/yaml_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Core::Yaml {
namespace {

// For documents that must hold something other than null, because load_yaml gives an empty
// optional for a null document too. ADD_FAILURE does not stop the caller, which goes on with a
// null value. A YamlError is not caught here and ends the calling test.
Value load(std::string_view text) {
    std::optional<Value> v = load_yaml(text);
    if (!v) ADD_FAILURE() << "no document in " << repr(text);
    return v.value_or(Value());
}

/// The message of the failure that reading `text` gives, or "no failure".
std::string failure(std::string_view text, const YamlLimits& limits = {}) {
    try {
        load_yaml(text, limits);
    } catch (const YamlError& e) {
        // Only YamlError becomes a string. Any other exception leaves this helper and fails the
        // test by itself.
        return e.what();
    }
    return "no failure";
}

TEST(YamlReaderTest, PlainScalarsFollowTheCoreSchema) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        Value value;
    };
    // Only the listed spellings count: True and TRUE are booleans, while tRUE, yes and on stay
    // texts. 0o17 is 1 * 8 + 7 = 15, but 0o8 is a text because 8 is no octal digit, and -0x1F is
    // one because only decimal numbers take a sign. Decimal integers beyond 64 bits become a
    // Decimal without leading zeros, and floats that overflow become infinite. Quotes or the tag
    // "!" make a text of anything, and a !!int or !!float tag converts even a quoted scalar.
    const Case cases[] = {
        {"~", Value()},
        {"null", Value()},
        {"Null", Value()},
        {"NULL", Value()},
        {"true", true},
        {"True", true},
        {"TRUE", true},
        {"false", false},
        {"FALSE", false},
        {"yes", "yes"},
        {"no", "no"},
        {"on", "on"},
        {"y", "y"},
        {"tRUE", "tRUE"},
        {"nULL", "nULL"},
        {"0", 0},
        {"-17", -17},
        {"+17", 17},
        {"007", 7},
        {"0o17", 15},
        {"0x1F", 31},
        {"0xff", 255},
        {"9223372036854775807", int64_t{9223372036854775807}},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"123456789012345678901234567890", Decimal{"123456789012345678901234567890"}},
        {"-000123456789012345678901234567890", Decimal{"-123456789012345678901234567890"}},
        {"0b101", "0b101"},
        {"1_000", "1_000"},
        {"-0x1F", "-0x1F"},
        {"0o8", "0o8"},
        {"1:30", "1:30"},
        {"1.0", 1.0},
        {"-2.5", -2.5},
        {".5", 0.5},
        {"1.", 1.0},
        {"1e3", 1000.0},
        {"+1.5E-2", 0.015},
        {"1e999", inf},
        {"-1e999", -inf},
        {".inf", inf},
        {"+.Inf", inf},
        {"-.INF", -inf},
        {"1e", "1e"},
        {".", "."},
        {"1.2.3", "1.2.3"},
        {"2024-01-02", "2024-01-02"},
        {"a b  c", "a b  c"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"'1'", "1"},
        {"'true'", "true"},
        {"\"null\"", "null"},
        {"''", ""},
        {"'it''s'", "it's"},
        {"\"tab\\there\\n\"", "tab\there\n"},
        {"\"\\N\\_\\x85\\u00e9\"", "\xC2\x85\xC2\xA0\xC2\x85\xC3\xA9"},
        {"|\n  1\n", "1\n"},
        {">-\n  a\n  b\n", "a b"},
        {"!!str 1", "1"},
        {"!!str", ""},
        {"!!int '12'", 12},
        {"!!float 1", 1.0},
        {"!!float 123456789012345678901234567890", 1.2345678901234568e29},
        {"!!bool 'false'", false},
        {"!!null ''", Value()},
        {"! 12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The loaded document is a temporary that ends with this statement, so the value is copied
        // out of it.
        Value v = load("k: " + c.text).as_mapping().at("k");
        // The kind is compared separately because equality may not tell kinds apart: 1 and 1.0
        // count as the same key in the failure table below.
        EXPECT_EQ(v.kind(), c.value.kind());
        EXPECT_EQ(v, c.value);
    }
    // NaN is not equal to itself, so it cannot be a row of the table.
    Value nan = load("k: .NaN").as_mapping().at("k");
    EXPECT_TRUE(nan.is_float() && std::isnan(nan.as_float()));
}

TEST(YamlReaderTest, KeysAreResolvedLikeValues) {
    // 1 and '1' are different keys, an int and a text, so they are no duplicates.
    Value v = load("1: a\ntrue: b\n~: c\n'1': d\n1.5: e\n");
    Mapping expected{{1, "a"}, {true, "b"}, {nullptr, "c"}, {"1", "d"}, {1.5, "e"}};
    EXPECT_EQ(v, Value(expected));
    // Order kept, kinds exact.
    std::vector<ValueKind> kinds;
    // Collects the kinds in iteration order, so a changed key order fails as well as a changed
    // kind.
    for (const auto& [k, x] : v.as_mapping()) kinds.push_back(k.kind());
    EXPECT_EQ(kinds, (std::vector<ValueKind>{ValueKind::Int, ValueKind::Bool, ValueKind::Null,
                                             ValueKind::Text, ValueKind::Float}));
}

TEST(YamlReaderTest, NestedDataAllCommented) {
    const char* text =
        "name: demo\n"
        "handlers:\n"
        "  console:\n"
        "    level: INFO\n"
        "    filters: [a, b]\n"
        "  files:\n"
        "    - path: x.log\n"
        "      size: 10\n"
        "    - - 1\n"
        "      - {k: v}\n"
        "empty_map: {}\n"
        "empty_list: []\n";
    Value v = load(text);
    Mapping expected{
        {"name", "demo"},
        {"handlers",
         Mapping{{"console", Mapping{{"level", "INFO"}, {"filters", Sequence{"a", "b"}}}},
                 {"files", Sequence{Mapping{{"path", "x.log"}, {"size", 10}},
                                    Sequence{1, Mapping{{"k", "v"}}}}}}},
        {"empty_map", Mapping{}},
        {"empty_list", Sequence{}},
    };
    EXPECT_EQ(v, Value(expected));

    // Every container, at every level, is of the comment-carrying kind.
    std::vector<const Value*> todo{&v};
    size_t containers = 0;
    while (!todo.empty()) {
        const Value* x = todo.back();
        todo.pop_back();
        if (x->is_mapping()) {
            ++containers;
            EXPECT_TRUE(is_commented(x->as_mapping()));
            for (const auto& [k, item] : x->as_mapping()) todo.push_back(&item);
        } else if (x->is_sequence()) {
            ++containers;
            EXPECT_TRUE(is_commented(x->as_sequence()));
            for (const Value& item : x->as_sequence()) todo.push_back(&item);
        }
    }
    // Guards the walk itself, since a branch that was never reached would pass unnoticed. The ten
    // are the root, handlers, console, filters, files, its two items, the {k: v} inside the
    // second, and the two empty containers.
    EXPECT_EQ(containers, 10u);
}

// The value of a block sequence is marked at its first dash and that of a block mapping at its
// first key, so list has its value at {2, 2}. An item is marked at its own content after the dash:
// in "  -   'y'" the dash is at column 2 and the item at column 6.
TEST(YamlReaderTest, PositionsOfKeysValuesAndItems) {
    Value v = load(
        "a: 1\n"                   // 0
        "list:\n"                  // 1
        "  - x\n"                  // 2
        "  -   'y'\n"              // 3
        "nested:\n"                // 4
        "   inner: [p, {q: r}]\n"  // 5
        "\"quoted key\":    v\n"   // 6
        "\xC3\xA9\xC3\xA9: w\n");  // 7
    const Mapping& m = v.as_mapping();
    EXPECT_EQ(*entry_marks(m, "a"), (EntryMarks{{0, 0}, {0, 3}}));
    EXPECT_EQ(*entry_marks(m, "list"), (EntryMarks{{1, 0}, {2, 2}}));
    const Sequence& list = m.at("list").as_sequence();
    EXPECT_EQ(*item_mark(list, 0), (Mark{2, 4}));
    EXPECT_EQ(*item_mark(list, 1), (Mark{3, 6}));
    EXPECT_EQ(*entry_marks(m, "nested"), (EntryMarks{{4, 0}, {5, 3}}));
    const Mapping& nested = m.at("nested").as_mapping();
    EXPECT_EQ(*entry_marks(nested, "inner"), (EntryMarks{{5, 3}, {5, 10}}));
    const Sequence& inner = nested.at("inner").as_sequence();
    EXPECT_EQ(*item_mark(inner, 0), (Mark{5, 11}));
    EXPECT_EQ(*item_mark(inner, 1), (Mark{5, 14}));
    EXPECT_EQ(*entry_marks(inner[1].as_mapping(), "q"), (EntryMarks{{5, 15}, {5, 18}}));
    EXPECT_EQ(*entry_marks(m, "quoted key"), (EntryMarks{{6, 0}, {6, 17}}));
    // Columns count characters, not bytes.
    EXPECT_EQ(*entry_marks(m, "\xC3\xA9\xC3\xA9"), (EntryMarks{{7, 0}, {7, 4}}));
}

// An empty value has no token of its own, so its mark is the column just after the ':' or '-' that
// calls for it: "b:   # comment" gives {1, 2}, not the place of the comment. A null that is
// written out, like the ~ below d, is marked where it stands.
TEST(YamlReaderTest, EmptyValuesStandAfterTheirIndicator) {
    Value v = load(
        "a:\n"              // 0
        "b:   # comment\n"  // 1
        "\n"                // 2
        "c: ~\n"            // 3
        "d:\n"              // 4
        "  ~\n"             // 5
        "e:\n"              // 6
        "  -\n"             // 7
        "  -  # c\n"        // 8
        "  - x\n"           // 9
        "  -\n"             // 10
        "f: {g: }\n"        // 11
        "h:");              // 12
    const Mapping& m = v.as_mapping();
    for (const char* key : {"a", "b", "c", "d", "h"}) EXPECT_TRUE(m.at(key).is_null()) << key;
    EXPECT_EQ(entry_marks(m, "a")->value, (Mark{0, 2}));
    EXPECT_EQ(entry_marks(m, "b")->value, (Mark{1, 2}));
    EXPECT_EQ(entry_marks(m, "c")->value, (Mark{3, 3}));
    EXPECT_EQ(entry_marks(m, "d")->value, (Mark{5, 2}));
    EXPECT_EQ(entry_marks(m, "h")->value, (Mark{12, 2}));
    const Sequence& e = m.at("e").as_sequence();
    EXPECT_EQ(e, (Sequence{nullptr, nullptr, "x", nullptr}));
    EXPECT_EQ(*item_mark(e, 0), (Mark{7, 3}));
    EXPECT_EQ(*item_mark(e, 1), (Mark{8, 3}));
    EXPECT_EQ(*item_mark(e, 2), (Mark{9, 4}));
    EXPECT_EQ(*item_mark(e, 3), (Mark{10, 3}));
    // Only the line is checked for an empty value inside a flow mapping; its column is left open.
    EXPECT_EQ(entry_marks(m.at("f").as_mapping(), "g")->value.line, 11);
}

// A document that is null, written as ~, null or a bare ---, gives an empty optional just like an
// empty text, so callers cannot tell the two apart.
TEST(YamlReaderTest, NoDocumentGivesNothing) {
    for (const char* text :
         {"", "   \n\n", "# only\n  # comments\n", "---\n", "~\n", "null", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(repr(text));
        EXPECT_FALSE(load_yaml(text).has_value());
    }
}

TEST(YamlReaderTest, TopLevelScalarsAndSequences) {
    EXPECT_EQ(load("42"), Value(42));
    EXPECT_EQ(load("- a\n- b\n"), Value(Sequence{"a", "b"}));
    EXPECT_EQ(load("--- x\n...\n"), Value("x"));
}

TEST(YamlReaderTest, ByteOrderMarkIsSkipped) {
    Value v = load(
        "\xEF\xBB\xBF"
        "a: 1\n");
    // The mark takes up no column: the 1 in "a: 1" stays at column 3.
    EXPECT_EQ(entry_marks(v.as_mapping(), "a")->value, (Mark{0, 3}));
}

TEST(YamlReaderTest, AliasesAreCopiesOfTheirAnchor) {
    Value v = load("a: &x [1, {b: 2}]\nc: *x\nd: &s text\ne: *s\n");
    const Mapping& m = v.as_mapping();
    EXPECT_EQ(m.at("c"), m.at("a"));
    EXPECT_EQ(m.at("e"), Value("text"));
    // The copy is marked where the alias stands, not where its anchor was defined.
    EXPECT_EQ(entry_marks(m, "c")->value, (Mark{1, 3}));
    // An anchor defined again takes the new node from there on.
    EXPECT_EQ(load("- &a 1\n- *a\n- &a 2\n- *a\n"), Value(Sequence{1, 1, 2, 2}));
}

TEST(YamlReaderTest, Failures) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Errors in unfinished text point just past its end: "a: [1, 2" has 8 characters and fails at
    // column 9. Duplicate keys are found by value, so 1.0 repeats 1, and a null key appears as
    // None in the message. Unlike decimal integers, a hexadecimal one beyond 64 bits is refused. A
    // second document is an error even when it is empty. The row with the NUL gives its length, 6,
    // so that the text does not end there.
    const Case cases[] = {
        {"a: [1, 2", "line 1, column 9: end of sequence flow not found"},
        {"a: 'open", "line 1, column 9: illegal EOF in scalar"},
        {"a: 1\n b: 2\n", "line 2, column 3: illegal map value"},
        {"a: *nothing", "line 1, column 4: the referenced anchor is not defined"},
        {"a: 1\nb: 2\na: 3\n", "line 3, column 1: duplicate key 'a' (first at line 1, column 1)"},
        {"{1: a, 1.0: b}", "line 1, column 8: duplicate key 1.0 (first at line 1, column 2)"},
        {": a\n: b\n", "line 2, column 1: duplicate key None (first at line 1, column 1)"},
        {"? [a]\n: 1\n", "line 1, column 3: a mapping or a sequence cannot be a mapping key"},
        {"a: &x [1, *x]", "line 1, column 11: an alias may not refer to a node that contains it"},
        {"a: !!int x", "line 1, column 4: 'x' is not a valid !!int value"},
        {"a: !!bool yes", "line 1, column 4: 'yes' is not a valid !!bool value"},
        {"a: !custom x", "line 1, column 4: unsupported tag '!custom'"},
        {"a: !!binary aGk=", "line 1, column 4: unsupported tag '!!binary'"},
        {"a: !!set {x}", "line 1, column 4: unsupported tag '!!set'"},
        {"a: !!map [1]", "line 1, column 4: unsupported tag '!!map'"},
        {"a: 0x8000000000000000", "line 1, column 4: integer 0x8000000000000000 is out of range"},
        {"a: 1\n---\nb: 2\n",
         "line 2, column 1: a second document is not allowed; the text must hold one document"},
        {"a: 1\n---\n",
         "line 2, column 1: a second document is not allowed; the text must hold "
         "one document"},
        {"a: x\xFFy", "line 1, column 5: invalid UTF-8 byte 0xff"},
        {"\xC3\xA9: \xC3", "line 1, column 4: invalid UTF-8 byte 0xc3"},
        {"a: \xED\xA0\x80", "line 1, column 4: invalid UTF-8 byte 0xed"},
        {"a: 1\nb: x\x04y", "line 2, column 5: character U+0004 is not allowed in YAML"},
        {std::string("a: x\0y", 6), "line 1, column 5: character U+0000 is not allowed in YAML"},
        {"a: \x7f", "line 1, column 4: character U+007F is not allowed in YAML"},
        {"a: \xC2\x9B", "line 1, column 4: character U+009B is not allowed in YAML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(repr(c.text));
        EXPECT_EQ(failure(c.text), c.message);
    }
}

// Constructs of valid YAML that need care: keys whose ':' stands on a later
// line of a flow mapping, values right after a quoted key, indicators that
// start plain scalars, tabs between tokens, and the line breaks that block
// and quoted scalars keep.
TEST(YamlReaderTest, ReadsValidDocuments) {
    struct Case {
        std::string text;
        Value value;
    };
    const Case cases[] = {
        // The ':' of a flow mapping's key on the next line.
        {"{\"k\"\n: \"v\"}", Mapping{{"k", "v"}}},
        {"{'k'\n: v}", Mapping{{"k", "v"}}},
        {"{k\n: v}", Mapping{{"k", "v"}}},
        {"x: {\n y\n :\n z\n }\n", Mapping{{"x", Mapping{{"y", "z"}}}}},
        {"{ one\n% : 2 }", Mapping{{"one %", 2}}},
        // A value right after a quoted key's ':', across a line and a comment.
        {"{ \"k\"\n  :v }", Mapping{{"k", "v"}}},
        {"{ \"k\" # note\n  :v }", Mapping{{"k", "v"}}},
        {"{\"k\":v, 'l':[1]}", Mapping{{"k", "v"}, {"l", Sequence{1}}}},
        // Keys that span lines, or have no value.
        {"- {one line, p: q}\n- {two\n  lines, p: q}\n",
         Sequence{Mapping{{"one line", nullptr}, {"p", "q"}},
                  Mapping{{"two lines", nullptr}, {"p", "q"}}}},
        {"- {\"two\n  lines\", p: q}\n- {\"two\n  lines\": v}\n",
         Sequence{Mapping{{"two lines", nullptr}, {"p", "q"}}, Mapping{{"two lines", "v"}}}},
        {"- {two\n  lines: v}\n", Sequence{Mapping{{"two lines", "v"}}}},
        // '?' and ':' inside and at the start of plain scalars.
        {"{ ?k: v,\nw: 1\n}", Mapping{{"?k", "v"}, {"w", 1}}},
        {"[?x, x?y, x ? y, {k?: v?}]", Sequence{"?x", "x?y", "x ? y", Mapping{{"k?", "v?"}}}},
        {"- x?\n- k: v?\n", Sequence{"x?", Mapping{{"k", "v?"}}}},
        {"[a:b, {c:d}, :e]", Sequence{"a:b", Mapping{{"c:d", nullptr}}, ":e"}},
        {"[k: v, : w]", Sequence{Mapping{{"k", "v"}}, Mapping{{nullptr, "w"}}}},
        // Tabs between tokens and on lines of their own.
        {"a: 1\n\t\nb: 2\n", Mapping{{"a", 1}, {"b", 2}}},
        {"a:\t1\t# c\nb:\t[x,\ty]\n", Mapping{{"a", 1}, {"b", Sequence{"x", "y"}}}},
        {"- a:\tb\n-\tc\n", Sequence{Mapping{{"a", "b"}}, "c"}},
        // Entries without a key.
        {": v\n", Mapping{{nullptr, "v"}}},
        {"k: v\n:\n", Mapping{{"k", "v"}, {nullptr, nullptr}}},
        // Anchors named with any character but the flow indicators.
        {"a: &:x! 1\nb: *:x!\n", Mapping{{"a", 1}, {"b", 1}}},
        // Tag handles declared by %TAG, with ',' in their prefix.
        {"%TAG !c! tag:yaml.org,2002:\n---\n[!c!int '7', !c!str 8]\n", Sequence{7, "8"}},
        {"%YAML 1.2\n---\nx\n", "x"},
        {"%FUTURE with words\n---\nx\n", "x"},
        // The last line of spaces of a block scalar, without a line break.
        {"- |+\n   ", Sequence{"\n"}},
        {"a: |\n  x\n   ", Mapping{{"a", "x\n \n"}}},
        {"a: >+\n  x\n\n", Mapping{{"a", "x\n\n"}}},
        {"a: |-\n  x\n\n", Mapping{{"a", "x"}}},
        {"a: >\n  x\n  y\n\n  z\n   w\n", Mapping{{"a", "x y\nz\n w\n"}}},
        {"- |2\n   x\n", Sequence{" x\n"}},
        // Quoted scalars of blanks and line breaks only.
        {"a: '\n  '\nb: '  \n  '\nc: \"\n  \"\n", Mapping{{"a", " "}, {"b", " "}, {"c", " "}}},
        {"a: '\n\n  '\nb: \"\n\n\n  \"\n", Mapping{{"a", "\n"}, {"b", "\n\n"}}},
        {"\"a\\\n   b\\\n\n  c\"", "ab\nc"},
        // Document markers.
        {"--- |\nx\n...\n# end\n", "x\n"},
        {"---\n# only a comment\n...\n", Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(repr(c.text));
        try {
            std::optional<Value> v = load_yaml(c.text);
            // A null document comes back as an empty optional, so value_or lets it match the row
            // that expects Value().
            EXPECT_EQ(v.value_or(Value()), c.value);
        } catch (const YamlError& e) {
            // Reports the refusal and goes on, so one bad row does not hide the others.
            ADD_FAILURE() << e.what();
        }
    }
}

// Texts that are not YAML: each is refused, with the place of the fault.
TEST(YamlReaderTest, RefusesInvalidDocuments) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Most of these hang on columns. In "k: [a,\nb]" the b is at the same column as the block
    // mapping's key k, and flow lines must be further in; a tab does not count as indentation for
    // this. In the block scalar row with leading empty lines, one has three spaces while the first
    // text line has two. The key of 1100 characters is refused at its ':' in column 1101, being
    // over YAML's limit of 1024 for a key without '?'. For unclosed flow collections the message
    // names the innermost: a map for "k: [{a".
    const Case cases[] = {
        // A node after a mapping or sequence, at the mapping's indentation.
        {"a:\n  b\nc\n", "line 3, column 1: could not find expected ':'"},
        {"a:\n  b: 1\nc\n", "line 3, column 1: could not find expected ':'"},
        {"a:\n - b\n - c\nd\n", "line 4, column 1: could not find expected ':'"},
        // Flow collections: commas, comments, indentation, dashes.
        {"[ , a ]", "line 1, column 3: did not find expected node content"},
        {"[ a, , ]", "line 1, column 6: did not find expected node content"},
        {"[ a, ]#c", "line 1, column 7: a comment must be separated from what comes before it"},
        {"[ a,#c\n]", "line 1, column 5: a comment must be separated from what comes before it"},
        {"k: [a,\nb]\n",
         "line 2, column 1: a line inside a flow collection must be indented more than the block "
         "around it"},
        {"- [\n\tx,\n x\n ]\n",
         "line 2, column 2: a line inside a flow collection must be indented more than the block "
         "around it"},
        {"[-, -]", "line 1, column 2: a plain scalar cannot start with '-'"},
        {"[-]", "line 1, column 2: a plain scalar cannot start with '-'"},
        // Quoted scalars: unterminated, indentation, escapes, comments.
        {"k: \"open\n", "line 2, column 1: illegal EOF in scalar"},
        {"k: \"a\nb\"\n",
         "line 2, column 1: a quoted scalar's lines must be indented more than the block around "
         "it"},
        {"k: \"a\n\tb\"\n",
         "line 2, column 2: a quoted scalar's lines must be indented more than the block around "
         "it"},
        {"k: \"x \\' y\"\n",
         "line 1, column 8: unknown escape character in a double-quoted scalar"},
        {"k: \"v\"#c\n", "line 1, column 7: a comment must be separated from what comes before it"},
        // Block scalars: comment without a blank, leading empty lines.
        {"k: >#c\n  x\n",
         "line 1, column 5: only a comment may follow a block scalar's header on its line"},
        {"k: >\n \n   \n  x\n",
         "line 1, column 4: a leading empty line of a block scalar has more spaces than its first "
         "line"},
        // Properties at the indentation of their mapping.
        {"s:\n&a\n- x\n", "line 2, column 1: could not find expected ':'"},
        {"k: &a\n!!map\n  x: y\n", "line 2, column 1: could not find expected ':'"},
        // Directives without a document.
        {"%YAML 1.2\n", "line 2, column 1: did not find expected <document start>"},
        {"%YAML 1.2\n...\n", "line 2, column 1: did not find expected <document start>"},
        // And a few more of the same kinds.
        {"a: b: c\n", "line 1, column 5: illegal map value"},
        {"a: - b\n", "line 1, column 4: a block sequence entry is not allowed here"},
        {"--- a: b\n", "line 1, column 6: illegal map value"},
        {"- a\n... x\n", "line 2, column 5: only a comment may follow '...' on its line"},
        {"a:\n\tb: c\n", "line 2, column 2: tab characters cannot indent a line"},
        {"-\t- x\n", "line 1, column 3: tab characters cannot indent a block collection"},
        {"x: |0\n  y\n", "line 1, column 5: a block scalar's indentation indicator cannot be 0"},
        {"x: !e!t y\n", "line 1, column 4: the tag handle !e! is not declared"},
        {"%YAML 2.0\n---\nx\n", "line 1, column 1: unsupported YAML version 2.0"},
        {std::string(1100, 'k') + ": v", "line 1, column 1101: illegal map value"},
        // (A collection as a key is refused by choice, wherever its ':' stands.)
        {"{ [a]\n: b }\n", "line 1, column 3: a mapping or a sequence cannot be a mapping key"},
        // A pair in a flow sequence has its ':' on the line of its key.
        {"[ a\n: b ]\n", "line 2, column 1: did not find expected ',' or ']'"},
        // Unclosed flow collections whose keys were still open at the end.
        {"[[a", "line 1, column 4: end of sequence flow not found"},
        {"k: [{a", "line 1, column 7: end of map flow not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(repr(c.text));
        EXPECT_EQ(failure(c.text), c.message);
    }
}

// A missing key is marked at its ':', here {0, 0}. A tab counts as one column, which puts the
// brace after "k:\t" at column 3. For x the ':' is on the next line, so its key and value marks
// have different lines.
TEST(YamlReaderTest, PositionsOfEmptyKeysAndKeysOnTheirOwnLine) {
    Value v = load(
        ": a\n"         // 0
        "k:\t{\"x\"\n"  // 1
        "   :y, z\n"    // 2
        "   }\n");      // 3
    const Mapping& m = v.as_mapping();
    EXPECT_EQ(*entry_marks(m, nullptr), (EntryMarks{{0, 0}, {0, 2}}));
    EXPECT_EQ(*entry_marks(m, "k"), (EntryMarks{{1, 0}, {1, 3}}));
    const Mapping& inner = m.at("k").as_mapping();
    EXPECT_EQ(*entry_marks(inner, "x"), (EntryMarks{{1, 4}, {2, 4}}));
    // A key without a value: the value stands where the next token starts.
    EXPECT_EQ(*entry_marks(inner, "z"), (EntryMarks{{2, 7}, {3, 3}}));
}

TEST(YamlReaderTest, ErrorIsAValueErrorWithItsPlace) {
    try {
        load_yaml("a: 1\nb: [\n");
        FAIL() << "no failure";
    } catch (const ValueError& e) {
        // The pointer form of dynamic_cast gives null on a mismatch, which the ASSERT below turns
        // into a normal failure before the pointer is used.
        const auto* yaml = dynamic_cast<const YamlError*>(&e);
        ASSERT_NE(yaml, nullptr);
        ASSERT_TRUE(yaml->mark().has_value());
        // substr(5) skips "line " and stoll stops at the comma, leaving the line number of the
        // message. It counts from 1 and the mark from 0, hence the + 1.
        EXPECT_EQ(yaml->mark()->line + 1, std::stoll(std::string(e.what()).substr(5)));
        EXPECT_EQ(std::string(e.what()),
                  "line " + std::to_string(yaml->mark()->line + 1) + ", column " +
                      std::to_string(yaml->mark()->column + 1) + ": " + yaml->problem());
    }
}

// Hostile inputs: each ends at once with a clear failure and bounded work.
TEST(YamlReaderTest, HostileInputsFailQuickly) {
    // This text and the other nested ones stay below the default size limit of 1048576 bytes, so
    // it is the depth limit that stops them. It fails at the 257th bracket, in column 257.
    const std::string deep_flow = std::string(100000, '[') + std::string(100000, ']');
    std::string deep_block;
    // Each level takes two characters, so the 257th dash is in column 2 * 256 + 1 = 513.
    for (int i = 0; i < 100000; ++i) deep_block += "- ";
    deep_block += "x\n";
    std::string deep_map;
    for (int i = 0; i < 300; ++i) deep_map += std::string(static_cast<size_t>(i), ' ') + "k:\n";
    std::string deep_mixed;
    // Four characters per level put the 257th brace in column 4 * 256 + 1 = 1025.
    for (int i = 0; i < 100000; ++i) deep_mixed += "{a: ";
    // Ten aliases of each level over nine levels: 10^9 nodes when expanded.
    std::string bomb = "l0: &l0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int i = 1; i < 10; ++i) {
        std::string prev = "*l" + std::to_string(i - 1);
        bomb += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [";
        for (int k = 0; k < 10; ++k) bomb += (k ? ", " : "") + prev;
        bomb += "]\n";
    }
    // 50 * 1048576 = 52428800 bytes. The message for this limit has no line or column, as it
    // concerns the text as a whole.
    const std::string huge(50 * 1024 * 1024, 'a');

    struct Case {
        std::string name;
        // A reference, so the table does not copy the 50 MB text. The strings it refers to must
        // outlive the table, which these locals do.
        const std::string& text;
        std::string message;
    };
    const Case cases[] = {
        {"flow nesting", deep_flow,
         "line 1, column 257: the document is nested deeper than 256 levels"},
        {"block nesting", deep_block,
         "line 1, column 513: the document is nested deeper than 256 levels"},
        {"indented nesting", deep_map,
         "line 257, column 257: the document is nested deeper than 256 levels"},
        {"flow mappings", deep_mixed,
         "line 1, column 1025: the document is nested deeper than 256 levels"},
        {"alias bomb", bomb,
         "line 6, column 40: the document has more than 1000000 nodes (aliases counted as "
         "copies)"},
        {"50 MB", huge, "the text has 52428800 bytes, more than the 1048576 allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.text), c.message);
    }
}

TEST(YamlReaderTest, LimitsCanBeChosen) {
    // The three limits are small enough to reach by hand, and the nested and counted texts are
    // kept within 20 bytes so that the size limit does not stop them first.
    YamlLimits small;
    small.max_text_size = 20;
    small.max_depth = 2;
    small.max_nodes = 7;
    // The mapping is level 1 and the outer list level 2, so the inner list in column 5 is one too
    // deep. The scalar adds no level, which is why the same text passes with a depth of 3 at the
    // end of this test.
    EXPECT_EQ(failure("a: [[1]]", small),
              "line 1, column 5: the document is nested deeper than 2 levels");
    EXPECT_EQ(failure("a:\n  b:\n    c: 1\n", small),
              "line 3, column 5: the document is nested deeper than 2 levels");
    // The sequence is a node as well, so its seventh item is the eighth node.
    EXPECT_EQ(failure("[1,2,3,4,5,6,7]", small),
              "line 1, column 14: the document has more than 7 nodes (aliases counted as copies)");
    // The anchored node and its kept copy make 7, the alias's copy 3 more.
    EXPECT_EQ(failure("[&a [1, 2], *a]", small),
              "line 1, column 13: the document has more than 7 nodes (aliases counted as copies)");
    // Blanks count towards the size: 21 spaces are refused, although a text of blanks within the
    // limit would just give no document.
    EXPECT_EQ(failure(std::string(21, ' '), small),
              "the text has 21 bytes, more than the 20 allowed");
    // The members are given in the order max_text_size, max_depth, max_nodes.
    EXPECT_EQ(load_yaml("a: [[1]]", YamlLimits{20, 3, 7}),
              Value(Mapping{{"a", Sequence{Value(Sequence{1})}}}));
}

TEST(YamlReaderTest, BracketsInsideTextsDoNotCountAsNesting) {
    YamlLimits small;
    small.max_depth = 2;
    // The real nesting is one mapping, so a depth of 2 is plenty unless brackets inside scalars or
    // the comment are counted. The escaped quote in b matters: taken as the end of the scalar, it
    // would leave the three brackets after it looking like real ones.
    std::string text = "a: '" + std::string(10, '[') + "'\nb: \"" + std::string(10, '{') +
                       "\\\"[[[\"\nc: x[[[[[[\n# [[[[[[[[[\n";
    Value v = load_yaml(text, small).value_or(Value());
    // In block context a '[' inside a plain scalar is ordinary text, so all six brackets stay in
    // the value.
    EXPECT_EQ(v.as_mapping().at("c"), Value("x[[[[[["));
}

}  // namespace
}  // namespace Core::Yaml
