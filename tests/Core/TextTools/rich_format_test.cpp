/*
 * Checks rich_format, which turns markup into text with ANSI sequences, and lays out and
 * highlights values. Most tests are tables of markup, expected output and options, run through
 * check, with sgr and link building the expected sequences. Separate tests cover the failures of
 * closing tags, which throw, and values, where a text is read as markup but a container is printed
 * literally and broken over lines by width.
 */
#include "Core/TextTools/rich_format.hpp"

#include <gtest/gtest.h>

#include "Core/TextTools/strip_ansi.hpp"

namespace Core::TextTools {
namespace {

const std::string RESET = "\x1b[0m";

// One styled run. Each run ends with a full reset, so a nested style is expected to restate the
// outer codes rather than add to them.
std::string sgr(const std::string& parameters, const std::string& text) {
    return "\x1b[" + parameters + "m" + text + RESET;
}

// An OSC 8 hyperlink: the first sequence opens it with the address, and the same sequence with an
// empty address closes it.
std::string link(const std::string& url, const std::string& inner) {
    return "\x1b]8;;" + url + "\x1b\\" + inner + "\x1b]8;;\x1b\\";
}

struct Case {
    std::string markup;
    std::string expected;
    RichFormatOptions options{};
};

// The trace names the markup, since a failure in any row is reported at the same EXPECT line.
void check(const Case& c) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(rich_format(c.markup, c.options), c.expected);
}

TEST(RichFormatTest, Markup) {
    // Attribute codes come in ascending order whatever the tag's order, and colours follow: [u i d
    // s r] gives 2;3;4;7;9. A closing tag with a name may close a style that is not the innermost:
    // in [b][i]x[/b]y only italic stays on for "y". An unknown tag adds no style but still splits
    // the run, so "x" and "y" around [nosuch] are wrapped separately.
    const Case cases[] = {
        {"[b green]word[/]", sgr("1;32", "word")},
        {"plain [b]bold[/b] plain", "plain " + sgr("1", "bold") + " plain"},
        {"[b]x[i]y[/i]z", sgr("1", "x") + sgr("1;3", "y") + sgr("1", "z")},
        {"[b][i]x[/b]y[/]", sgr("1;3", "x") + sgr("3", "y")},
        {"[bold red]a[not bold]b", sgr("1;31", "a") + sgr("31", "b")},
        {"[underline on red]u", sgr("4;41", "u")},
        {"[bright_red on bright_black]c", sgr("91;100", "c")},
        {"[#ff8000]h[/] [color(200)]e[/] [color(3)]s",
         sgr("38;2;255;128;0", "h") + " " + sgr("38;5;200", "e") + " " + sgr("33", "s")},
        {"[default]Usage: [/]x", sgr("39", "Usage: ") + "x"},
        {"[dim italic reverse strike blink]z", sgr("2;3;5;7;9", "z")},
        {"[u i d s r]z", sgr("2;3;4;7;9", "z")},
        // Unknown styles render unstyled; bracketed lower-case words vanish.
        {"a [word] b", "a  b"},
        {"[b]x[nosuch]y[/nosuch]z", sgr("1", "x") + sgr("1", "y") + sgr("1", "z")},
        {"[blue nosuch]x", "x"},
        // Not tags: capitals, digits, spaces, unclosed brackets.
        {"Usage: prog [OPTIONS] COMMAND [ARGS]...", "Usage: prog [OPTIONS] COMMAND [ARGS]..."},
        {"[1] [ x] [] [b", "[1] [ x] [] [b"},
        // Escaped tags and backslashes before tags.
        {"\\[b]x", "[b]x"},
        {"\\\\[b]x", "\\" + sgr("1", "x")},
        {"a\\b [b]\\[/b]", "a\\b " + sgr("1", "[/b]")},
        // Hyperlinks, alone and inside a style.
        {"[link=editfile://f.yaml:3]f.yaml:3[/link]", link("editfile://f.yaml:3", "f.yaml:3")},
        {"from [underline blue][link=editfile://a b]a b[/link][/]",
         "from " + link("editfile://a b", sgr("4;34", "a b"))},
        // Theme names, standard named styles.
        {"[progress.percentage]50%[/]", sgr("35", "50%")},
        {"[error]e[/error]", sgr("1;31", "e"), {.theme = Theme{{"error", "bold red"}}}},
        {"[cmdline]prog[/]", "prog", {.theme = Theme{}}},
        // Base style under everything.
        {"x [b]y[/b]",
         sgr("33", "x ") + sgr("1;33", "y"),
         {.theme = Theme{{"warning", "yellow"}}, .style = "warning"}},
        // Escape sequences in the text pass through; runs end at line breaks.
        {"\x1b[31mred\x1b[0m", "\x1b[31mred\x1b[0m"},
        {"[b]a\nb[/b]\n", sgr("1", "a") + "\n" + sgr("1", "b") + "\n"},
        {"", ""},
        // Colour removed.
        {"[b green]word[/]", "word", {.no_color = true}},
        {"[link=http://x]t[/link] [b]u", "t u", {.no_color = true}},
        {"[b]w", "w", {.force_terminal = false}},
    };
    for (const Case& c : cases) check(c);
}

TEST(RichFormatTest, TabsAndWrapping) {
    // Tabs fill up to the next multiple of the tab size, 4 by default, counted afresh on each
    // line: "abcd" already ends on a stop, so its tab takes four more columns. When wrapping, a
    // word longer than the width is cut, escape sequences take no columns, and width 0 means no
    // wrapping.
    const Case cases[] = {
        {"a\tb", "a   b"},
        {"abcd\te", "abcd    e"},
        {"ab\tc\td\n\te", "ab  c   d\n    e"},
        {"a\tb", "a       b", {.tab_size = 8}},
        {"[b]a[/b]\tb", sgr("1", "a") + "   b"},
        {"aaa bbb ccc", "aaa bbb\nccc", {.width = 7}},
        {"aaa bbb ccc", "aaa\nbbb\nccc", {.width = 6}},
        {"abcdefghij xy", "abcd\nefgh\nij\nxy", {.width = 4}},
        {"one  two", "one  two", {.width = 8}},
        {"  indented words here", "  indented\nwords here", {.width = 10}},
        {"[b]aa bb[/b]", sgr("1", "aa") + "\n" + sgr("1", "bb"), {.width = 3}},
        {"\x1b[31mab\x1b[0m cd", "\x1b[31mab\x1b[0m cd", {.width = 5}},
        {"aaa bbb", "aaa bbb", {.width = 0}},
    };
    for (const Case& c : cases) check(c);
}

TEST(RichFormatTest, Highlighting) {
    RichFormatOptions on{.highlight = true};
    EXPECT_EQ(rich_format("n=42 'x' True None -1.5e3 f(x)", on),
              sgr("33", "n") + sgr("1;31", "=") + sgr("1;36", "42") + " " + sgr("32", "'x'") + " " +
                  sgr("3;92", "True") + " " + sgr("3;35", "None") + " " + sgr("1;36", "-1.5e3") +
                  " " + sgr("1;35", "f") + sgr("1", "(") + "x" + sgr("1", ")"));
    // Words holding digits, and markup over highlighting.
    EXPECT_EQ(rich_format("abc123 [red]7[/]", on), "abc123 " + sgr("1;31", "7"));
    EXPECT_EQ(rich_format("see https://x.org/a?b=1 now", on),
              "see " + sgr("4;94", "https://x.org/a?b=1") + " now");
    // The apostrophes must not pair up as quotes, or "'s 5 o'" would be coloured as one string.
    EXPECT_EQ(rich_format("it's 5 o'clock", on), "it's " + sgr("1;36", "5") + " o'clock");
}

TEST(RichFormatTest, CloseTagWithoutOpenStyleFails) {
    // Positions count in the markup as written, tags included: in "ab[b]x[/][/]" the second [/]
    // starts at index 9.
    const std::pair<std::string, std::string> cases[] = {
        {"[/]", "closing tag '[/]' at position 0 has nothing to close"},
        {"ab[b]x[/][/]", "closing tag '[/]' at position 9 has nothing to close"},
        {"[b]x[/i]", "closing tag '[/i]' at position 4 doesn't match any open tag"},
    };
    for (const auto& [markup, message] : cases) {
        SCOPED_TRACE(markup);
        try {
            rich_format(markup);
            ADD_FAILURE() << "no failure";
        } catch (const MarkupError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    // Tags are still matched when no colour is written, so wrong markup fails in either mode.
    EXPECT_THROW(rich_format("[/]", {.no_color = true}), ValueError);
}

TEST(RichFormatTest, Values) {
    Value mapping = Mapping{{"a", 1}, {"b", Sequence{"x", 2.5}}, {"c", Value()}};
    EXPECT_EQ(rich_format(mapping), "{'a': 1, 'b': ['x', 2.5], 'c': None}");
    EXPECT_EQ(rich_format(Value(42)), "42");
    EXPECT_EQ(rich_format(Value(42), {.highlight = true}), sgr("1;36", "42"));
    EXPECT_EQ(rich_format(Value("[b]t[/b]")), sgr("1", "t"));  // a text is markup
    EXPECT_EQ(rich_format(Value(Mapping{})), "{}");
    EXPECT_EQ(rich_format(Value(Mapping{{"[b]", 1}})), "{'[b]': 1}");  // no markup in values

    // Laid out over several lines when too wide; nested containers that fit
    // stay on one line.
    Value wide = Mapping{{"n", "value"},
                         {"items", Sequence{1, 2, 3}},
                         {"p", Record{"Point", {{"x", 1}, {"y", 2}}}},
                         {"one", Sequence({"t"}, SequenceKind::Tuple)}};
    EXPECT_EQ(rich_format(wide, {.width = 30}),
              "{\n"
              "    'n': 'value',\n"
              "    'items': [1, 2, 3],\n"
              "    'p': Point(x=1, y=2),\n"
              "    'one': ('t',)\n"
              "}");
    // The comma after an entry counts towards the width: four spaces of indent, 'items': and [1,
    // 2, 3] take 22 columns, and the comma makes 23, so the list is broken up.
    EXPECT_EQ(rich_format(wide, {.width = 22}),
              "{\n"
              "    'n': 'value',\n"
              "    'items': [\n"
              "        1,\n"
              "        2,\n"
              "        3\n"
              "    ],\n"
              "    'p': Point(\n"
              "        x=1,\n"
              "        y=2\n"
              "    ),\n"
              "    'one': ('t',)\n"
              "}");
    Value single = Sequence({Sequence{"aaaaaaaaaa", "bbbbbbbbbb"}}, SequenceKind::Tuple);
    // The comma after the inner list belongs to the one-item tuple, which needs it to read as a
    // tuple; the list's own last item has none.
    EXPECT_EQ(rich_format(single, {.width = 21}),
              "(\n"
              "    [\n"
              "        'aaaaaaaaaa',\n"
              "        'bbbbbbbbbb'\n"
              "    ],\n"
              ")");
    std::string highlighted = rich_format(wide, {.highlight = true});
    // Highlighting may add only escape sequences and must leave the line layout unchanged.
    EXPECT_EQ(strip_ansi(highlighted), rich_format(wide));
    EXPECT_NE(highlighted.find(sgr("1;35", "Point") + sgr("1", "(") + sgr("33", "x") +
                               sgr("1;31", "=") + sgr("1;36", "1")),
              std::string::npos);
}

}  // namespace
}  // namespace Core::TextTools
