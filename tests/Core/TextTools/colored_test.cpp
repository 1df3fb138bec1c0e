/*
 * Checks the colour functions against one table of expected SGR parameters. The first test walks
 * the table and all_colors() side by side and compares colour, name and output. The last test
 * builds the expected display from the same rows, so a new colour needs a row here to satisfy
 * both. Between them, a smaller test covers empty text, items that are not text, and use as a
 * std::function.
 */
#include "Core/TextTools/colored.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "Core/console_stream.hpp"
#include "Core/value.hpp"

namespace Core::TextTools {
namespace {

struct ColorCase {
    ColorFunction function;
    std::string_view name;
    std::string_view sgr;
};

// The rows must stand in the order of all_colors(), because the two are compared index by index
// and display_all_colors is expected to print in this order too.
const ColorCase COLOR_CASES[] = {
    {bold, "Color.Bold", "1"},
    {black, "Color.Black", "30"},
    {red, "Color.Red", "31;1"},
    {dark_red, "Color.DarkRed", "31"},
    {green, "Color.Green", "32;1"},
    {dark_green, "Color.DarkGreen", "32"},
    {yellow, "Color.Yellow", "33;1"},
    {dark_yellow, "Color.DarkYellow", "33"},
    {blue, "Color.Blue", "34;1"},
    {dark_blue, "Color.DarkBlue", "34"},
    {magenta, "Color.Magenta", "35;1"},
    {dark_magenta, "Color.DarkMagenta", "35"},
    {cyan, "Color.Cyan", "36;1"},
    {dark_cyan, "Color.DarkCyan", "36"},
    {white, "Color.White", "37;1"},
    {gray, "Color.Gray", "37"},
    {dark_gray, "Color.DarkGray", "30;1"},
};

TEST(ColoredTest, EachColourFunctionWrapsInItsSgrSequence) {
    // An ASSERT, since with unequal sizes the loop below could read past the end of the table.
    ASSERT_EQ(std::size(COLOR_CASES), all_colors().size());
    for (size_t i = 0; i < all_colors().size(); ++i) {
        const ColorCase& c = COLOR_CASES[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.function.color, all_colors()[i]);
        EXPECT_EQ(color_name(c.function.color), c.name);
        std::string expected = "\x1b[" + std::string(c.sgr) + "mx\x1b[0m";
        EXPECT_EQ(c.function("x"), expected);
        EXPECT_EQ(colored(c.function.color, std::string("x")), expected);
    }
}

TEST(ColoredTest, TextFormsOfOtherItemsAndEmptyText) {
    EXPECT_EQ(colored(Color::Red, ""), "\x1b[31;1m\x1b[0m");
    EXPECT_EQ(dark_gray(42), "\x1b[30;1m42\x1b[0m");
    EXPECT_EQ(bold(Value(1.0)), "\x1b[1m1.0\x1b[0m");
    EXPECT_EQ(green(true), "\x1b[32;1mTrue\x1b[0m");
    // Usable where a style function is expected.
    std::function<std::string(std::string_view)> style = dark_red;
    EXPECT_EQ(style("e"), "\x1b[31me\x1b[0m");
}

TEST(ColoredTest, DisplayAllColorsWritesOneLinePerMember) {
    CapturedStream out(stdout_stream(), true);
    display_all_colors();
    std::string expected;
    for (const ColorCase& c : COLOR_CASES) {
        expected += "\x1b[" + std::string(c.sgr) + "m" + std::string(c.name) + "\x1b[0m\n";
    }
    EXPECT_EQ(out.text(), expected);
}

}  // namespace
}  // namespace Core::TextTools
