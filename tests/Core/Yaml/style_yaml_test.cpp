/*
 * Checks that style_yaml colours YAML text without changing it. The first test compares exact
 * output for single constructs, the second feeds it text from dump_formatted_yaml, and the third
 * feeds it random text. The last two rest on one rule: strip_ansi applied to the styled text gives
 * the input back, less any white space at its end.
 */
#include "Core/Yaml/style_yaml.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Core/TextTools/colored.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/Yaml/commented.hpp"
#include "Core/Yaml/dump_formatted_yaml.hpp"

namespace Core::Yaml {
namespace {

using TextTools::Color;
using TextTools::colored;

// One helper for each kind of token. Expected strings are built with the same colored() as real
// output, so the tables need no escape codes.
std::string key(std::string_view s) { return colored(Color::Blue, s); }
std::string str(std::string_view s) { return colored(Color::DarkYellow, s); }
std::string num(std::string_view s) { return colored(Color::Cyan, s); }
std::string constant(std::string_view s) { return colored(Color::Magenta, s); }
std::string comment(std::string_view s) { return colored(Color::DarkGray, s); }
std::string punct(std::string_view s) { return colored(Color::Gray, s); }
std::string prop(std::string_view s) { return colored(Color::Green, s); }

std::string rstripped(std::string s) {
    size_t end = s.find_last_not_of(" \t\r\n\f\v");
    // With nothing but white space find_last_not_of returns npos, and adding 1 to that would wrap
    // to 0 by accident of overflow; the case is spelled out instead.
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

TEST(StyleYamlTest, ColoursEachKindOfToken) {
    const std::string colon = punct(":");
    struct Case {
        std::string code;
        std::string styled;
    };
    // Plain text stays uncoloured, and so does "yes", which is not taken as a constant. Below "|-"
    // the lines are strings, even "1: x" and "# y", until the indentation ends. In the URL a colon
    // without a following space and a # without a preceding one are ordinary text. A quoted string
    // over two lines is coloured line by line, with the line break outside the colours.
    const Case cases[] = {
        {"", ""},
        {" \n\t\n", ""},
        {"a: 1  # x", key("a") + colon + " " + num("1") + "  " + comment("# x")},
        {"name: 'it''s' # c\n", key("name") + colon + " " + str("'it''s'") + " " + comment("# c")},
        {"\"k y\": \"v\\\"\"", key("\"k y\"") + colon + " " + str("\"v\\\"\"")},
        {"plain: some text", key("plain") + colon + " some text"},
        {"n: [-2.5, 0x1F, .inf, 1e3]",
         key("n") + colon + " " + punct("[") + num("-2.5") + punct(",") + " " + num("0x1F") +
             punct(",") + " " + num(".inf") + punct(",") + " " + num("1e3") + punct("]")},
        {"c: {t: true, n: null, x: ~, y: yes}",
         key("c") + colon + " " + punct("{") + key("t") + colon + " " + constant("true") +
             punct(",") + " " + key("n") + colon + " " + constant("null") + punct(",") + " " +
             key("x") + colon + " " + constant("~") + punct(",") + " " + key("y") + colon + " yes" +
             punct("}")},
        {"l:\n    - 1\n    -\n      k: v", key("l") + colon + "\n    " + punct("-") + " " +
                                               num("1") + "\n    " + punct("-") + "\n      " +
                                               key("k") + colon + " v"},
        {"---\na: &x [1]\nb: *x\nc: !!str 2\n...",
         punct("---") + "\n" + key("a") + colon + " " + prop("&x") + " " + punct("[") + num("1") +
             punct("]") + "\n" + key("b") + colon + " " + prop("*x") + "\n" + key("c") + colon +
             " " + prop("!!str") + " " + num("2") + "\n" + punct("...")},
        {"t: |-\n  1: x\n\n  # y\nu: 2", key("t") + colon + " " + punct("|-") + "\n  " +
                                             str("1: x") + "\n\n  " + str("# y") + "\n" + key("u") +
                                             colon + " " + num("2")},
        {"url: http://x:8/a#b", key("url") + colon + " http://x:8/a#b"},
        {"? k\n: v", punct("?") + " k\n" + colon + " v"},
        {"s: 'open\n  more' x",
         key("s") + colon + " " + str("'open") + "\n" + str("  more'") + " x"},
        {"%YAML 1.2 # d\n--- x",
         prop("%YAML 1.2") + " " + comment("# d") + "\n" + punct("---") + " x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(style_yaml(c.code), c.styled);
    }
}

TEST(StyleYamlTest, WriterOutputKeepsItsTextUnderTheColours) {
    Value map = commented_map();
    map.as_mapping().set("a", "x y");
    map.as_mapping().set("list", Sequence{1, Mapping{{"k", true}}, "it's"});
    map.as_mapping().set("nested", Mapping{{"line", "a\nb"}, {"path", "C:\\x"}});
    set_eol_comment(map.as_mapping(), "a", "from file.yaml:1:4");
    // This comment brings its own line breaks and #, unlike the one above, so the dump contains
    // both forms.
    set_stored_eol_comment(map.as_mapping(), "list", "\n\n# later");
    for (int indent : {4, 0}) {
        std::string text = dump_formatted_yaml(map, {indent, false, true});
        std::string styled = style_yaml(text);
        // Without this check the next one would also pass if no colour had been added at all.
        EXPECT_NE(styled, text);
        // The comparison is exact, so it also needs a dump without white space at its end, which
        // style_yaml would drop.
        EXPECT_EQ(TextTools::strip_ansi(styled), text);
    }
    EXPECT_EQ(style_yaml(dump_formatted_yaml(Mapping{{"k", 1.5}})),
              key("k") + punct(":") + " " + num("1.5"));
}

TEST(StyleYamlTest, AnyTextComesThroughWithoutFailure) {
    // Texts made of the characters that matter to YAML, and some that do not.
    const std::string alphabet = "abc01 .-?:,[]{}#&*!|>'\"%@`\\\n\t\r~\xC3\xA9\xFF";
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<size_t> length(0, 40);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (int n = 0; n < 3000; ++n) {
        std::string code;
        // The length is drawn once, as the loop's start value, and ranges from 0 to 40, so empty
        // texts occur too.
        for (size_t i = length(random); i > 0; --i) code += alphabet[pick(random)];
        SCOPED_TRACE(code);
        std::string styled;
        // ASSERT ends the test at the first text that throws, and the trace shows that text.
        ASSERT_NO_THROW(styled = style_yaml(code));
        EXPECT_EQ(TextTools::strip_ansi(styled), rstripped(code));
    }
}

}  // namespace
}  // namespace Core::Yaml
