/*
 * Checks a string that keeps its own letters but compares, hashes, orders and searches by its
 * case-folded form. Folding can lengthen text: "Straße" has six characters, its folded form
 * "strasse" seven. Searches such as `find` and `startswith` therefore work with folded positions,
 * while operations that cut or replace must map a match back to whole characters of the original.
 * The tests run tables through both groups, then check that a wrong kind of value gives
 * `TypeError`, that an absent or empty text gives `ValueError` where it is refused, and that bytes
 * outside UTF-8 survive unchanged.
 */
#include "Core/IString.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "Core/TextTools/case_mapping.hpp"
#include "Core/TextTools/text_form.hpp"
#include "Core/error.hpp"

namespace Core {
namespace {

using Strings = std::vector<std::string>;
using Opt = std::optional<IString::Index>;
// The extreme bounds check that a position far outside the text is clamped or gives no match,
// without overflowing when the length is added to a negative one.
constexpr auto MIN_INDEX = std::numeric_limits<IString::Index>::min();
constexpr auto MAX_INDEX = std::numeric_limits<IString::Index>::max();

/// The letters of each part, to check that cuts keep the text's own letters.
Strings texts(const std::vector<IString>& parts) { return Strings(parts.begin(), parts.end()); }
// Gives the three parts of `partition` the same form as the list from `split`, so both compare
// directly with a table row.
Strings texts(const std::array<IString, 3>& parts) { return Strings(parts.begin(), parts.end()); }

// Lets one comparison check both the exception type and its message: without a throw the result is
// a text that no expected message equals. An exception of another type passes through and fails
// the test.
template <class Fn>
std::string type_error_of(Fn&& fn) {
    try {
        fn();
    } catch (const TypeError& e) {
        return e.what();
    }
    return "no TypeError";
}

TEST(IStringTest, EqualityAndHashGoByFullCaseFolding) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Equal rows may differ in length, as "Straße" and "STRASSE" do, so comparing character by
    // character would not be enough.
    const Case cases[] = {
        {"Path", "PATH", true},
        {"Path", "path", true},
        {"Path", "Paths", false},
        {"", "", true},
        {"Straße", "STRASSE", true},
        {"Straße", "strasse", true},
        {"\u1e9e", "ss", true},
        {"Straße", "Strase", false},
        // Dotted capital I folds to "i" and a combining dot above; the
        // dotless i folds to itself.
        {"\u0130", "i\u0307", true},
        {"\u0130", "i", false},
        {"\u0130", "I", false},
        {"\u0131", "I", false},
        {"\u0131", "i", false},
        {"\u0131", "\u0131", true},
        // Greek sigma in all three forms.
        {"\u03c2", "\u03c3", true},
        {"\u03a3", "\u03c2", true},
        {"ΟΔΟΣ", "οδος", true},
        {"ΟΔΟΣ", "οδοσ", true},
        {"\ufb01le", "FILE", true},
        // No normalisation: a precomposed letter differs from its decomposed form.
        {"\u00e9", "e\u0301", false},
        {"\u00c9", "\u00e9", true},
        // Bytes that are not UTF-8 fold to themselves.
        {"A\xff", "a\xff", true},
        {"\xff", "\xfe", false},
    };
    std::hash<std::string> plain_hash;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        IString a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a != b, !c.equal);
        // An `IString` converts implicitly to plain text, so a mixed comparison that fell back on
        // that conversion would regard case. Hence each kind of operand is tried here, with some
        // on the left side as well.
        EXPECT_EQ(a == c.b, c.equal);
        EXPECT_EQ(c.b == a, c.equal);
        EXPECT_EQ(a != std::string(c.b), !c.equal);
        EXPECT_EQ(a == Value(c.b), c.equal);
        EXPECT_EQ(Value(c.b) != a, !c.equal);
        // The unequal rows must differ in hash too. That is stricter than a hash needs to be, and
        // a new row relies on its two folded forms not colliding.
        EXPECT_EQ(std::hash<IString>{}(a) == std::hash<IString>{}(b), c.equal);
        // The hash must be that of the folded text as a plain string, so text folded elsewhere can
        // be hashed to the same value.
        EXPECT_EQ(std::hash<IString>{}(a), plain_hash(a.folded()));
        EXPECT_EQ(a.str(), c.a);
    }
}

TEST(IStringTest, FoldedForm) {
    // The last row closes the literal after \xff because "A" would be read as another hex digit.
    // Its final byte 0xc3 begins a character that never comes, and must stay as it is while "A" is
    // folded.
    const std::pair<const char*, const char*> cases[] = {
        {"Path", "path"},
        {"Straße", "strasse"},
        {"\u0130stanbul", "i\u0307stanbul"},
        {"\u0131I", "\u0131i"},
        {"ΣΑΣ ς", "σασ σ"},
        {"\u01c5", "\u01c6"},
        {"\xff"
         "A\xc3",
         "\xff"
         "a\xc3"},
    };
    for (const auto& [text, folded] : cases) {
        SCOPED_TRACE(text);
        IString s(text);
        EXPECT_EQ(s.folded(), folded);
        // `folded` gives the folded text for comparing, `casefold` a new `IString` whose own
        // letters are folded. Neither may change the original, which the next check confirms.
        EXPECT_EQ(s.casefold().str(), folded);
        EXPECT_EQ(s.str(), text);
    }
}

TEST(IStringTest, OrderingByFoldedForms) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // sign of a <=> b
    };
    // "Straße" against "STRASSf" is decided at the seventh folded letter, "e" before "f". Where
    // one folded text begins with the other, as "a" does with "ab", the shorter comes first.
    const Case cases[] = {
        // Plain text would order "BANANA" before "apple".
        {"apple", "BANANA", -1},
        {"B", "a", 1},
        {"a", "AB", -1},
        {"PATH", "path", 0},
        {"Straße", "STRASSE", 0},
        {"Straße", "STRASSf", -1},
        {"", "a", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        IString a(c.a), b(c.b);
        EXPECT_EQ(a < b, c.order < 0);
        EXPECT_EQ(a <= b, c.order <= 0);
        EXPECT_EQ(a > b, c.order > 0);
        EXPECT_EQ(a >= b, c.order >= 0);
        EXPECT_EQ(a < c.b, c.order < 0);
        // With the operands swapped the sign turns round: `c.b > a` must agree with `a < c.b`.
        EXPECT_EQ(c.b > a, c.order < 0);
        EXPECT_EQ(a >= std::string(c.b), c.order >= 0);
        EXPECT_EQ(a <= Value(c.b), c.order <= 0);
        EXPECT_EQ(Value(c.b) < a, c.order > 0);
    }
    // Plain byte order would give A, C, b and make "b" the last key; folded order ends with "C".
    std::map<IString, int> sorted{{IString("b"), 2}, {IString("A"), 1}, {IString("C"), 3}};
    EXPECT_EQ(sorted.begin()->first.str(), "A");
    EXPECT_EQ(std::prev(sorted.end())->first.str(), "C");
}

TEST(IStringTest, OtherKindsAreUnequalAndCannotBeOrderedOrSearched) {
    IString path("Path");
    struct Case {
        Value value;
        const char* type;
    };
    // The list holds the very text it is compared with and still counts as another kind.
    const Case cases[] = {
        {Value(5), "int"},
        {Value(), "None"},
        {Value(1.5), "float"},
        {Value(Sequence{"Path"}), "list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string message =
            std::string("Comparison only allowed with str or IString, got ") + c.type;
        // Equality with another kind gives an answer, whereas ordering and searching below must
        // throw and name the offending type.
        EXPECT_FALSE(path == c.value);
        EXPECT_TRUE(path != c.value);
        EXPECT_FALSE(c.value == path);
        EXPECT_EQ(type_error_of([&] { (void)(path < c.value); }), message);
        EXPECT_EQ(type_error_of([&] { (void)(c.value >= path); }), message);
        EXPECT_EQ(type_error_of([&] { (void)path.contains(c.value); }), message);
        EXPECT_EQ(type_error_of([&] { (void)path.find(c.value); }), message);
        EXPECT_EQ(type_error_of([&] { (void)path.startswith(c.value); }), message);
        // "x" is no suffix of "Path", so the search cannot stop before it meets the entry of the
        // wrong kind.
        EXPECT_EQ(type_error_of([&] { (void)path.endswith(Sequence{"x", c.value}); }), message);
        EXPECT_EQ(type_error_of([&] { (void)path.replace(c.value, "x"); }), message);
    }
    // A `Value` that does hold text is accepted; the refusal above depends on the kind of content,
    // not on the wrapper.
    EXPECT_TRUE(path.contains(Value("AT")));
}

TEST(IStringTest, KeysOfHashedContainers) {
    std::unordered_map<IString, int> env;
    env.emplace(IString("Path"), 1);
    env.emplace(IString("PATH"), 2);  // the same key: not added
    // Finds the existing entry, so 1 + 10 gives 11. The key keeps the spelling of the first
    // insertion, "Path".
    env[IString("path")] += 10;
    ASSERT_EQ(env.size(), 1u);
    EXPECT_EQ(env.begin()->first.str(), "Path");
    EXPECT_EQ(env.at(IString("pAtH")), 11);
    EXPECT_EQ(env.count(IString("STRASSE")), 0u);

    std::unordered_set<IString> streets{IString("Straße")};
    EXPECT_TRUE(streets.contains(IString("STRASSE")));

    // The transparent hash and equality find plain text in any case.
    std::unordered_map<IString, int, IStringHash, IStringEqual> lookup;
    // These lookups succeed only if the hash folds plain text exactly as it folds an `IString`;
    // otherwise "COMSPEC" would usually land in another bucket.
    lookup.emplace(IString("ComSpec"), 1);
    EXPECT_NE(lookup.find("COMSPEC"), lookup.end());
    EXPECT_NE(lookup.find(std::string_view("comspec")), lookup.end());
    EXPECT_EQ(lookup.find("comspe"), lookup.end());

    // `std::less<>` compares the key with the plain text directly, so this lookup relies on the
    // mixed ordering operators.
    std::map<IString, int, std::less<>> ordered{{IString("Path"), 1}};
    EXPECT_NE(ordered.find("PATH"), ordered.end());
}

TEST(IStringTest, TextFormAndRepresentation) {
    IString path("Path");
    EXPECT_EQ(path.str(), "Path");
    EXPECT_EQ(to_string(path), "Path");
    EXPECT_EQ(TextTools::text_form(path), "Path");
    // The implicit conversions must give the text's own letters, not the folded form used for
    // comparing.
    std::string as_text = path;
    std::string_view as_view = path;
    EXPECT_EQ(as_text, "Path");
    EXPECT_EQ(as_view, "Path");
    std::ostringstream os;
    os << path;
    EXPECT_EQ(os.str(), "Path");

    // The quotes follow the content: an apostrophe switches them to double quotes. A backslash is
    // doubled, and a byte outside UTF-8 is written as \xff.
    const std::pair<const char*, const char*> reprs[] = {
        {"Path", "IString('Path')"},
        {"it's", "IString(\"it's\")"},
        {"a\\b\n", "IString('a\\\\b\\n')"},
        {"\xff", "IString('\\xff')"},
        {"", "IString('')"},
    };
    for (const auto& [text, expected] : reprs) {
        SCOPED_TRACE(text);
        EXPECT_EQ(repr(IString(text)), expected);
    }

    // A value that is not text is made from its text form.
    EXPECT_EQ(IString(Value(12)).str(), "12");
    // Values take their Python spelling, so nothing becomes "None" and true becomes "True", not
    // "1".
    EXPECT_EQ(IString(Value()).str(), "None");
    EXPECT_EQ(IString(Value(true)).str(), "True");
    EXPECT_EQ(IString(Value("Path")).str(), "Path");
    EXPECT_EQ(IString(std::string_view("x")).str(), "x");
    EXPECT_TRUE(IString().empty());
}

TEST(IStringTest, PlainOperationsGivePlainText) {
    IString a("Ab");
    // The result type is checked at compile time. A sum is plain text and regards case again, so a
    // caller who wants the other comparison has to wrap it in an `IString`.
    static_assert(std::is_same_v<decltype(a + "c"), std::string>);
    static_assert(std::is_same_v<decltype("c" + a), std::string>);
    static_assert(std::is_same_v<decltype(a + a), std::string>);
    EXPECT_EQ(a + "c", "Abc");
    EXPECT_EQ(std::string("c") + a, "cAb");
    EXPECT_EQ(a + a, "AbAb");
    EXPECT_EQ(a.str()[0], 'A');
}

TEST(IStringTest, OperationsThatGiveIStrings) {
    IString path("Path");
    struct Case {
        IString result;
        const char* text;
    };
    // `zfill` puts the zeros after the sign, so "-42" at width 5 becomes "-0042". A tab fills up
    // to the next multiple of the tab size: after "a" that is seven spaces by default and one at
    // size 2. In `translate`, a letter mapped to no value is dropped, so "Path" loses its "h".
    const Case cases[] = {
        {IString("Straße").upper(), "STRASSE"},
        {IString("ΟΔΟΣ").lower(), "οδος"},
        {IString("hello wORLD").title(), "Hello World"},
        {IString("hELLO").capitalize(), "Hello"},
        {path.swapcase(), "pATH"},
        {IString("Straße").casefold(), "strasse"},
        {IString("{}-{x}").format(Sequence{"a"}, Mapping{{"x", 1}}), "a-1"},
        {IString("{x}{x}").format_map(Mapping{{"x", "Y"}}), "YY"},
        {IString("-42").zfill(5), "-0042"},
        {path.center(8, "*"), "**Path**"},
        {path.ljust(6), "Path  "},
        {path.rjust(6, "."), "..Path"},
        {IString("a\tB").expandtabs(), "a       B"},
        {IString("a\tB").expandtabs(2), "a B"},
        {path.translate({{U'P', "p"}, {U'h', std::nullopt}}), "pat"},
        {IString(", ").join(Strings{"A", "b"}), "A, b"},
        {IString("-").join({"x", "Y"}), "x-Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.result.str(), c.text);
        // The results compare without regard to case again.
        EXPECT_EQ(c.result, TextTools::upper(c.text));
    }
    // "\r\n" is one line break, so no empty line appears between "B" and "c".
    EXPECT_EQ(texts(IString("a\nB\r\nc").splitlines()), (Strings{"a", "B", "c"}));
    EXPECT_EQ(texts(IString("a\nB").splitlines(true)), (Strings{"a\n", "B"}));
    EXPECT_EQ(texts(IString(" A  b c ").split()), (Strings{"A", "b", "c"}));
    // Without a separator, runs of white space count as one and yield no empty parts. Once the
    // limit is reached, the rest keeps its far end untouched: "b c " here, and " A  b" when
    // cutting from the right.
    EXPECT_EQ(texts(IString(" A  b c ").split(std::nullopt, 1)), (Strings{"A", "b c "}));
    EXPECT_EQ(texts(IString(" A  b c ").rsplit(std::nullopt, 1)), (Strings{" A  b", "c"}));
    EXPECT_TRUE(IString("a B").split()[1] == "b");
}

TEST(IStringTest, StartswithAndEndswithUseFoldedPositions) {
    struct Case {
        const char* text;
        const char* affix;
        Opt start;
        Opt end;
        bool starts;
        bool ends;
    };
    // An empty affix matches at position 5, the end of "Hello", but not at 6. The window 2 to 3
    // holds a single "l", too short for "LL". The last row matches on half a character: "İ" folds
    // to "i" and a combining dot, and the "i" alone is enough here, though not for `removeprefix`.
    const Case cases[] = {
        {"Hello", "", {}, {}, true, true},
        {"Hello", "", 5, {}, true, true},
        {"Hello", "", 6, {}, false, false},
        {"Hello", "HE", {}, {}, true, false},
        {"Hello", "LO", 3, {}, true, true},
        {"Hello", "LL", 2, 3, false, false},
        {"Hello", "lO", -2, {}, true, true},
        {"Hello", "h", 1, {}, false, false},
        {"Hello", "hello!", {}, {}, false, false},
        {"", "", {}, {}, true, true},
        {"", "a", {}, {}, false, false},
        {"Straße", "STRASS", {}, {}, true, false},
        {"Straße", "SSE", {}, {}, false, true},
        // Folded positions: "ß" takes two of them.
        {"Straße", "E", 6, {}, true, true},
        {"\u0130X", "I", {}, {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.affix);
        IString s(c.text);
        EXPECT_EQ(s.startswith(c.affix, c.start, c.end), c.starts);
        EXPECT_EQ(s.endswith(c.affix, c.start, c.end), c.ends);
    }
    IString s("Path.EXE");
    EXPECT_TRUE(s.endswith({".com", ".exe"}));
    EXPECT_FALSE(s.endswith({".com", ".bat"}));
    EXPECT_TRUE(s.startswith(Strings{"x", "PA"}));
    EXPECT_TRUE(s.startswith(Sequence{"x", "pa"}));
    // An empty list matches nothing, unlike an empty text, which matches here at every valid
    // position.
    EXPECT_FALSE(s.startswith(Strings{}));
    EXPECT_TRUE(s.startswith(IString("PATH")));
}

TEST(IStringTest, FindAndCountUseFoldedPositions) {
    struct Case {
        const char* text;
        const char* sub;
        Opt start;
        Opt end;
        IString::Index find;
        IString::Index rfind;
        IString::Index count;
    };
    // An empty text is counted once per position in the window, ends included: six letters give 7.
    // Start 7, or a start behind the end, gives none. `count` goes from the left without overlaps
    // while `rfind` looks for the last place: "aa" in "aaa" counts once, yet its last match is at
    // 1 and not at 0.
    const Case cases[] = {
        {"abcABC", "b", {}, {}, 1, 4, 2},
        {"abcABC", "", {}, {}, 0, 6, 7},
        {"abcABC", "", 6, {}, 6, 6, 1},
        {"abcABC", "", 7, {}, -1, -1, 0},
        {"abcABC", "", 2, 1, -1, -1, 0},
        {"abcABC", "C", -1, {}, 5, 5, 1},
        {"abcABC", "B", 2, -1, 4, 4, 1},
        {"abcABC", "x", {}, {}, -1, -1, 0},
        {"abcABC", "abcabcx", {}, {}, -1, -1, 0},
        {"", "", {}, {}, 0, 0, 1},
        {"abcABC", "a", MIN_INDEX, MAX_INDEX, 0, 3, 2},
        {"abcABC", "", MAX_INDEX, {}, -1, -1, 0},
        {"abcABC", "", {}, MIN_INDEX, 0, 0, 1},
        // Overlapping occurrences count once.
        {"aAaA", "AA", {}, {}, 0, 2, 2},
        {"aaa", "aa", {}, {}, 0, 1, 1},
        // Positions of the folded form "strasse".
        {"Straße", "SS", {}, {}, 4, 4, 1},
        {"Straße", "e", {}, {}, 6, 6, 1},
        {"Straße", "s", {}, {}, 0, 5, 3},
        {"\u0130i", "I", {}, {}, 0, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.sub);
        IString s(c.text);
        EXPECT_EQ(s.find(c.sub, c.start, c.end), c.find);
        EXPECT_EQ(s.rfind(c.sub, c.start, c.end), c.rfind);
        EXPECT_EQ(s.count(c.sub, c.start, c.end), c.count);
        // `contains` takes no bounds, so it is compared with an unbounded `find`. Using the row's
        // value would be wrong where only the bounds prevent a match, as for the empty text from
        // position 7.
        EXPECT_EQ(s.contains(c.sub), IString(c.text).find(c.sub) >= 0);
        if (c.find >= 0) {
            EXPECT_EQ(s.index(c.sub, c.start, c.end), c.find);
            EXPECT_EQ(s.rindex(c.sub, c.start, c.end), c.rfind);
        } else {
            // Both pointers fit into one list only while `index` and `rindex` have the same
            // signature and no overloads.
            for (auto op : {&IString::index, &IString::rindex}) {
                try {
                    (s.*op)(c.sub, c.start, c.end);
                    ADD_FAILURE() << "no failure";
                } catch (const ValueError& e) {
                    EXPECT_STREQ(e.what(), "substring not found");
                }
            }
        }
    }
}

TEST(IStringTest, StripSetsIgnoreCase) {
    struct Case {
        const char* text;
        std::optional<std::string_view> chars;
        const char* strip;
        const char* lstrip;
        const char* rstrip;
    };
    // No set means white space; an empty set strips nothing. The set is widened by upper and lower
    // case, not by folding: "ß" takes the leading "S" of "Sßas", but the "s" at the end stays,
    // although "ß" folds to "ss".
    const Case cases[] = {
        {"XaXbx", "x", "aXb", "aXbx", "XaXb"},
        {"xX", "X", "", "", ""},
        {"  Ab \t\n", std::nullopt, "Ab", "Ab \t\n", "  Ab"},
        {"abc", "", "abc", "abc", "abc"},
        {"", "x", "", "", ""},
        {"ÄaäB", "ä", "aäB", "aäB", "ÄaäB"},
        // The sharp s in upper case is "SS": S goes too.
        {"Sßas", "ß", "as", "as", "Sßas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        IString s(c.text);
        EXPECT_EQ(s.strip(c.chars).str(), c.strip);
        EXPECT_EQ(s.lstrip(c.chars).str(), c.lstrip);
        EXPECT_EQ(s.rstrip(c.chars).str(), c.rstrip);
    }
}

TEST(IStringTest, RemovePrefixAndSuffixCutWholeCharacters) {
    struct Case {
        const char* text;
        const char* affix;
        const char* without_prefix;
        const char* without_suffix;
    };
    // A match counts only if it ends at a character boundary of the original. "SSE" covers "ß" and
    // "e" and leaves "Stra", while "STRAS" would cut "ß" in half and changes nothing. So a prefix
    // that `startswith` accepts is not necessarily removed.
    const Case cases[] = {
        {"abcABC", "ABC", "ABC", "abc"},
        {"abcABC", "", "abcABC", "abcABC"},
        {"abcABC", "x", "abcABC", "abcABC"},
        {"abcABC", "abcabcabc", "abcABC", "abcABC"},
        {"abcABC", "ABCABC", "", ""},
        {"", "", "", ""},
        // The folded match covers "ß" whole: the cut follows the text's characters.
        {"Straße", "STRASSE", "", ""},
        {"Straße", "strass", "e", "Straße"},
        {"Straße", "SSE", "Straße", "Stra"},
        {"STRASSE", "straß", "E", "STRASSE"},
        {"STRASSE", "ße", "STRASSE", "STRA"},
        // Only part of the folded "ß" or "İ": no match.
        {"Straße", "STRAS", "Straße", "Straße"},
        {"Straße", "se", "Straße", "Straße"},
        {"\u0130x", "i", "\u0130x", "\u0130x"},
        {"\u0130x", "i\u0307", "x", "\u0130x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.affix);
        IString s(c.text);
        EXPECT_EQ(s.removeprefix(c.affix).str(), c.without_prefix);
        EXPECT_EQ(s.removesuffix(c.affix).str(), c.without_suffix);
    }
}

TEST(IStringTest, ReplaceKeepsTheOtherLetters) {
    struct Case {
        const char* text;
        const char* old;
        const char* replacement;
        IString::Index count;
        const char* expected;
    };
    // Only a count of -1 means all; -2 replaces nothing, just like 0. An occurrence must cover
    // whole characters, so "s" in "Straße" changes just the first letter although `count` finds
    // three. With an empty text the limit counts the insertions: 2 gives "-a-bc".
    const Case cases[] = {
        {"One one ONE", "one", "two", -1, "two two two"},
        {"One one ONE", "one", "two", 1, "two one ONE"},
        {"One one ONE", "one", "two", 2, "two two ONE"},
        {"One one ONE", "one", "two", 5, "two two two"},
        {"One one ONE", "one", "two", 0, "One one ONE"},
        {"One one ONE", "one", "two", -2, "One one ONE"},
        {"FooBARfoo", "bar", "_", -1, "Foo_foo"},
        {"One", "x", "y", -1, "One"},
        // Neither text has special characters.
        {"a.b*c", ".", "\\1\\\\", -1, "a\\1\\\\b*c"},
        {"a.b*c", "*", "$0", -1, "a.b$0c"},
        // Occurrences do not overlap, from the left.
        {"aAaA", "AA", "b", -1, "bb"},
        {"aaa", "AA", "b", -1, "ba"},
        // An empty text matches at every position.
        {"abc", "", "-", -1, "-a-b-c-"},
        {"abc", "", "-", 2, "-a-bc"},
        {"", "", "x", -1, "x"},
        {"", "a", "x", -1, ""},
        // "ß" and "ss" are the same.
        {"Straße", "SS", "x", -1, "Straxe"},
        {"STRASSE", "ß", "x", -1, "STRAxE"},
        {"Straße", "s", "z", -1, "ztraße"},
        {"\u0130i", "i", "x", -1, "\u0130x"},
        {"\xff"
         "A\xff",
         "a", "b", -1,
         "\xff"
         "b\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.old + " / " + std::to_string(c.count));
        EXPECT_EQ(IString(c.text).replace(c.old, c.replacement, c.count).str(), c.expected);
    }
}

TEST(IStringTest, PartitionAtTheFirstOrLastMatch) {
    struct Case {
        const char* text;
        const char* sep;
        Strings partition;
        Strings rpartition;
    };
    // The middle part is cut from the text, so "x" found in "aXbxc" comes back as "X". Without a
    // match the whole text goes first, or last for `rpartition`. An empty separator is accepted,
    // unlike in `split`, and matches at the start or, from the right, at the end.
    const Case cases[] = {
        {"Name=Value", "=", {"Name", "=", "Value"}, {"Name", "=", "Value"}},
        {"Name=Value", "x", {"Name=Value", "", ""}, {"", "", "Name=Value"}},
        {"aXbxc", "x", {"a", "X", "bxc"}, {"aXb", "x", "c"}},
        {"aXbxc", "aXbxc", {"", "aXbxc", ""}, {"", "aXbxc", ""}},
        {"", "x", {"", "", ""}, {"", "", ""}},
        {"ab", "", {"", "", "ab"}, {"ab", "", ""}},
        {"Straße", "SS", {"Stra", "ß", "e"}, {"Stra", "ß", "e"}},
        {"Straße", "s", {"", "S", "traße"}, {"", "S", "traße"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.sep);
        IString s(c.text);
        EXPECT_EQ(texts(s.partition(c.sep)), c.partition);
        EXPECT_EQ(texts(s.rpartition(c.sep)), c.rpartition);
    }
}

TEST(IStringTest, SplitAtASeparator) {
    struct Case {
        const char* text;
        const char* sep;
        IString::Index maxsplit;
        Strings split;
        Strings rsplit;
    };
    // A limit of n gives at most n + 1 parts; -1 means no limit, while -2 cuts nothing. The
    // direction shows where matches could overlap: "aaa" at "aa" gives an empty part and "a" from
    // the left, but "a" and an empty part from the right.
    const Case cases[] = {
        {"a,,b", ",", -1, {"a", "", "b"}, {"a", "", "b"}},
        {"A-b-C", "B", -1, {"A-", "-C"}, {"A-", "-C"}},
        {"A-b-C", "-B-", -1, {"A", "C"}, {"A", "C"}},
        {"a,b,c", ",", 1, {"a", "b,c"}, {"a,b", "c"}},
        {"a,b,c", ",", 2, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a,b,c", ",", 9, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a,b,c", ",", 0, {"a,b,c"}, {"a,b,c"}},
        {"a,b,c", ",", -2, {"a,b,c"}, {"a,b,c"}},
        {",a,", ",", -1, {"", "a", ""}, {"", "a", ""}},
        {"aXbxc", "x", -1, {"a", "b", "c"}, {"a", "b", "c"}},
        {"aaa", "aa", -1, {"", "a"}, {"a", ""}},
        {"", ",", -1, {""}, {""}},
        {"abc", "x", -1, {"abc"}, {"abc"}},
        {"Straße", "SS", -1, {"Stra", "e"}, {"Stra", "e"}},
        {"Straße", "s", -1, {"", "traße"}, {"", "traße"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.sep + " / " + std::to_string(c.maxsplit));
        IString s(c.text);
        EXPECT_EQ(texts(s.split(c.sep, c.maxsplit)), c.split);
        EXPECT_EQ(texts(s.rsplit(c.sep, c.maxsplit)), c.rsplit);
    }
    IString abc("abc");
    // Each lambda has a type of its own; `std::function` gives them a common one so that they fit
    // into one list. The empty separator must be refused with or without a limit.
    for (const auto& op :
         {std::function([&] { abc.split(""); }), std::function([&] { abc.rsplit("", 1); })}) {
        try {
            op();
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_STREQ(e.what(), "empty separator");
        }
    }
}

TEST(IStringTest, TextThatIsNotUtf8IsKeptByteForByte) {
    // The second text is the expected upper case: stray bytes stay, while ASCII letters beside
    // them still change, as "z" does between 0x80 and 0xbf.
    const std::pair<const char*, const char*> cases[] = {
        {"\xff", "\xff"},
        {"a\xc3", "A\xc3"},
        {"\xed\xa0\x80", "\xed\xa0\x80"},          // an encoded surrogate
        {"\xc0\xaf", "\xc0\xaf"},                  // an overlong form
        {"\xf4\x90\x80\x80", "\xf4\x90\x80\x80"},  // beyond U+10FFFF
        {"\x80z\xbf", "\x80Z\xbf"},
    };
    for (const auto& [text, upper] : cases) {
        SCOPED_TRACE(repr(text));
        IString s(text);
        EXPECT_EQ(s.str(), text);
        EXPECT_EQ(s.upper().str(), upper);
        EXPECT_EQ(s, IString(upper));
        // An empty text matches around every character, so this takes the text apart and joins it
        // again; no byte may be lost on the way.
        EXPECT_EQ(s.replace("", "").str(), text);
        // Cutting at each match gives one part more than there are matches: two for the row with
        // "z", one for the others.
        EXPECT_EQ(texts(s.split("Z")).size(), static_cast<size_t>(s.count("z") + 1));
        EXPECT_EQ(s.find(upper), 0);
    }
    // The literal is closed after \xff because "B" would be read as part of the escape. The stray
    // byte fills one position of its own, so it is found at 1.
    IString s(
        "A\xff"
        "B");
    EXPECT_EQ(s.find("\xff"), 1);
    EXPECT_EQ(texts(s.split("\xff")), (Strings{"A", "B"}));
    EXPECT_EQ(s.replace("b", "c").str(),
              "A\xff"
              "c");
    // The lone byte 0xc3 is not the start of "Ã".
    EXPECT_FALSE(IString("\xc3").contains("\u00c3"));
    // The reverse also holds: the lone byte is not found inside the complete character. A search
    // over raw bytes would report 0 here.
    EXPECT_EQ(IString("\xc3\x83").find("\xc3"), -1);
}

}  // namespace
}  // namespace Core
