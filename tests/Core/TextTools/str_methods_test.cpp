/*
 * Runs string helpers over fixed inputs: padding, zero filling, tab expansion, stripping,
 * splitting and character replacement. Widths and columns are counted in characters, so a two-byte
 * letter takes one place. All tests but the last walk a table of rows, and SCOPED_TRACE puts the
 * row's text into a failure message. The tests share no state and can run in any order.
 */
#include "Core/TextTools/str_methods.hpp"

#include <gtest/gtest.h>

#include "Core/error.hpp"

namespace Core::TextTools {
namespace {

using Strings = std::vector<std::string>;

TEST(StrMethodsTest, PaddingCountsCharacters) {
    struct Case {
        const char* text;
        std::ptrdiff_t width;
        const char* fill;
        const char* center;
        const char* ljust;
        const char* rjust;
    };
    // "ab" to width 5 leaves a margin of 3, and the odd width puts 2 fills left and 1 right. "abc"
    // to width 6 has the same margin, but the even width puts 1 left and 2 right. A width below
    // the text's length, even a negative one, returns the text unchanged. In the last row text and
    // fill are multi-byte, yet width 4 adds just two fills.
    const Case cases[] = {
        {"ab", 6, "*", "**ab**", "ab****", "****ab"},
        // Odd margin: the extra fill goes left only when the width is odd.
        {"ab", 5, "*", "**ab*", "ab***", "***ab"},
        {"abc", 6, "*", "*abc**", "abc***", "***abc"},
        {"ab", 1, "*", "ab", "ab", "ab"},
        {"ab", -3, "*", "ab", "ab", "ab"},
        {"", 3, "x", "xxx", "xxx", "xxx"},
        {"\u00e4b", 4, "\u2500", "\u2500\u00e4b\u2500", "\u00e4b\u2500\u2500",
         "\u2500\u2500\u00e4b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.width));
        EXPECT_EQ(center(c.text, c.width, c.fill), c.center);
        EXPECT_EQ(ljust(c.text, c.width, c.fill), c.ljust);
        EXPECT_EQ(rjust(c.text, c.width, c.fill), c.rjust);
    }
    EXPECT_EQ(center("a", 3), " a ");
    // The fill must be one character, not one byte: empty, two letters and two umlauts are
    // refused, while the single three-byte line character above is accepted.
    for (const char* fill : {"", "ab", "\u00e4\u00e4"}) {
        SCOPED_TRACE(fill);
        try {
            // The message is compared here, which EXPECT_THROW cannot do. FAIL also leaves the
            // test at once, so the remaining fills are not tried.
            center("a", 5, fill);
            FAIL() << "no failure";
        } catch (const TypeError& e) {
            EXPECT_STREQ(e.what(), "The fill character must be exactly one character long");
        }
        EXPECT_THROW(ljust("a", 5, fill), TypeError);
        EXPECT_THROW(rjust("a", 5, fill), TypeError);
    }
}

TEST(StrMethodsTest, ZfillKeepsTheSignInFront) {
    // Zeros go between a leading sign and the rest, and the sign counts towards the width: "-42"
    // to 5 gets two zeros. A lone "-" is treated the same way.
    const std::tuple<const char*, std::ptrdiff_t, const char*> cases[] = {
        {"42", 5, "00042"}, {"-42", 5, "-0042"}, {"+42", 5, "+0042"},       {"42", 1, "42"},
        {"", 3, "000"},     {"-", 3, "-00"},     {"\u00e4", 3, "00\u00e4"},
    };
    for (const auto& [text, width, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(zfill(text, width), expected);
    }
}

TEST(StrMethodsTest, ExpandtabsToTheNextColumn) {
    // A tab fills up to the next multiple of the tab size. In "abcd\te" with size 4 the tab
    // already stands at column 4, so it becomes four spaces. Both \n and \r set the column back to
    // 0. Size 0 or below removes the tab.
    const std::tuple<const char*, std::ptrdiff_t, const char*> cases[] = {
        {"a\tb", 8, "a       b"},   {"a\tb", 4, "a   b"},           {"abcd\te", 4, "abcd    e"},
        {"a\nb\tc", 4, "a\nb   c"}, {"a\r\tb", 2, "a\r  b"},        {"a\tb", 0, "ab"},
        {"a\tb", -1, "ab"},         {"\u00e4\tb", 4, "\u00e4   b"},
    };
    for (const auto& [text, tabsize, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(expandtabs(text, tabsize), expected);
    }
    EXPECT_EQ(expandtabs("\tx"), "        x");
}

TEST(StrMethodsTest, StripCharactersOrWhiteSpace) {
    struct Case {
        const char* text;
        // nullopt strips white space, while an empty string names no characters and so strips
        // nothing.
        std::optional<std::string_view> chars;
        const char* strip;
        const char* lstrip;
        const char* rstrip;
    };
    // The characters form a set, not a prefix or suffix, so "xy" eats all of "xyx". Unicode spaces
    // such as U+3000 count as white space.
    const Case cases[] = {
        {"  ab \t\n", std::nullopt, "ab", "ab \t\n", "  ab"},
        {"\u3000a\u2003", std::nullopt, "a", "a\u2003", "\u3000a"},
        {"xxaxbxx", "x", "axb", "axbxx", "xxaxb"},
        {"abc", "", "abc", "abc", "abc"},
        {"xyx", "xy", "", "", ""},
        {"\u00e4a\u00e4", "\u00e4", "a", "a\u00e4", "\u00e4a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(strip(c.text, c.chars), c.strip);
        EXPECT_EQ(lstrip(c.text, c.chars), c.lstrip);
        EXPECT_EQ(rstrip(c.text, c.chars), c.rstrip);
    }
}

TEST(StrMethodsTest, SplitAtWhiteSpace) {
    struct Case {
        const char* text;
        std::ptrdiff_t maxsplit;
        Strings split;
        Strings rsplit;
    };
    // A negative limit means no limit. With limit 1, split cuts once from the left and keeps the
    // rest as it stands, "b  c "; rsplit cuts once from the right and keeps "  a b". With 0 only
    // the side where the scan starts is trimmed. The \x1c literal is broken in two because the
    // following "c" would be read as another hex digit.
    const Case cases[] = {
        {"  a b  c ", -1, {"a", "b", "c"}, {"a", "b", "c"}},
        {"  a b  c ", -5, {"a", "b", "c"}, {"a", "b", "c"}},
        {"  a b  c ", 1, {"a", "b  c "}, {"  a b", "c"}},
        {"  a b  c ", 0, {"a b  c "}, {"  a b  c"}},
        {"", -1, {}, {}},
        {"   ", -1, {}, {}},
        {"a\u3000b\x1c"
         "c",
         -1,
         {"a", "b", "c"},
         {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.maxsplit));
        EXPECT_EQ(split(c.text, c.maxsplit), c.split);
        EXPECT_EQ(rsplit(c.text, c.maxsplit), c.rsplit);
    }
}

TEST(StrMethodsTest, SplitlinesAtEveryLineBreak) {
    struct Case {
        const char* text;
        Strings lines;
        Strings with_ends;
    };
    // \r\n is one break, and a break at the very end adds no empty line. The pieces in with_ends
    // joined together give the text back.
    const Case cases[] = {
        {"a\nb\r\nc\rd", {"a", "b", "c", "d"}, {"a\n", "b\r\n", "c\r", "d"}},
        {"a\n", {"a"}, {"a\n"}},
        {"", {}, {}},
        {"\n\n", {"", ""}, {"\n", "\n"}},
        {"a\r\n\r\nb", {"a", "", "b"}, {"a\r\n", "\r\n", "b"}},
        {"a\vb\fc\x1c"
         "d\u0085e\u2028"
         "f",
         {"a", "b", "c", "d", "e", "f"},
         {"a\v", "b\f", "c\x1c", "d\u0085", "e\u2028", "f"}},
        // A lone byte 0x85 is not UTF-8 and no line break.
        {"a\x85"
         "b",
         {"a\x85"
          "b"},
         {"a\x85"
          "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitlines(c.text), c.lines);
        EXPECT_EQ(splitlines(c.text, true), c.with_ends);
    }
}

TEST(StrMethodsTest, TranslateReplacesOrRemovesCharacters) {
    const TranslationTable table{{U'a', "4"}, {U'\u00df', "ss"}, {U'-', std::nullopt}};
    EXPECT_EQ(translate("a-b\u00df-a", table), "4bss4");
    // A byte that is not valid UTF-8 passes through unchanged.
    EXPECT_EQ(translate("xyz\xff", table), "xyz\xff");
    EXPECT_EQ(translate("", table), "");
}

}  // namespace
}  // namespace Core::TextTools
