/*
 * Checks how style definitions are parsed, combined, rendered and looked up by name. Most checks
 * compare sgr_parameters(), the number list that goes into the escape sequence, so wrong parsing
 * shows up as a wrong list.
 */
#include "Core/TextTools/style.hpp"

#include <gtest/gtest.h>

namespace Core::TextTools {
namespace {

TEST(StyleTest, ParsesDefinitionsIntoSgrParameters) {
    // Word order and case do not matter, but a later word overrides an earlier one. Attributes
    // come first in rising order, then foreground, then background. color(9) is a bright colour
    // and gives 91, while color(17) needs the long form 48;5;17.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"none", ""},
        {"b green", "1;32"},
        {"GREEN Bold", "1;32"},
        {"bold not bold", ""},
        {"on blue", "44"},
        {"default on default", "39;49"},
        {"bright_white on bright_blue", "97;104"},
        {"#0a0B0c", "38;2;10;11;12"},
        {"on #ffffff", "48;2;255;255;255"},
        {"color(9) on color(17)", "91;48;5;17"},
        {"rgb(1,2,3)", "38;2;1;2;3"},
        {"uu frame encircle overline conceal blink2", "6;8;21;51;52;53"},
    };
    for (const auto& [definition, parameters] : cases) {
        SCOPED_TRACE(definition);
        auto style = parse_style(definition);
        ASSERT_TRUE(style.has_value());
        EXPECT_EQ(style->sgr_parameters(), parameters);
    }
}

TEST(StyleTest, InvalidDefinitions) {
    for (std::string_view definition :
         {"cmdline", "bold nosuch", "on", "not", "not green", "on bold", "bright_default", "#12345",
          "#gggggg", "color(256)", "color(x)", "rgb(1,2)", "link"}) {
        SCOPED_TRACE(definition);
        EXPECT_FALSE(parse_style(definition).has_value());
    }
}

TEST(StyleTest, CombinesAndRenders) {
    Style base = *parse_style("bold red on white");
    Style over = *parse_style("not bold italic blue link http://x");
    // The right-hand style wins where both set something: bold goes off and red becomes blue, but
    // the white background stays. The reverse sum brings back bold and red and keeps italic.
    Style both = base + over;
    EXPECT_EQ(both.sgr_parameters(), "3;34;47");
    EXPECT_EQ(both.render("t"), "\x1b]8;;http://x\x1b\\\x1b[3;34;47mt\x1b[0m\x1b]8;;\x1b\\");
    EXPECT_EQ((over + base).sgr_parameters(), "1;3;31;47");
    EXPECT_EQ(Style().render("plain"), "plain");
    EXPECT_TRUE(Style().is_null());
    // "not bold" prints no parameters but is not null, because it still switches bold off when
    // laid over another style.
    EXPECT_FALSE(parse_style("not bold")->is_null());
}

TEST(StyleTest, ResolverLaysThemeOverStandardStyles) {
    Theme theme{{"error", "bold red"}, {"bar.back", "blue"}, {"broken", "nosuch"}};
    StyleResolver resolver(&theme);
    // A theme entry wins over a standard style, and a name found in neither is read as a
    // definition, as "green" is. Invalid definitions and unknown names give an empty style instead
    // of a failure.
    const std::pair<std::string, std::string> cases[] = {
        {"error", "1;31"},       {"bar.back", "34"}, {"broken", ""},       {"bar.complete", "35"},
        {"repr.number", "1;36"}, {"green", "32"},    {"unknown.name", ""},
    };
    for (const auto& [name, parameters] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(resolver.resolve(name).sgr_parameters(), parameters);
    }
    EXPECT_EQ(StyleResolver().resolve("error").sgr_parameters(), "");
    // Every standard style is a valid definition.
    for (const auto& [name, definition] : standard_styles()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(parse_style(definition).has_value());
    }
}

}  // namespace
}  // namespace Core::TextTools
