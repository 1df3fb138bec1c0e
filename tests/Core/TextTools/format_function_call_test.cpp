/*
 * Checks that a call is shown as the name followed by its arguments as a highlighted mapping, and
 * that a wide mapping is laid out with one entry to a line. Where only the layout matters,
 * strip_ansi removes the colours before comparing.
 */
#include "Core/TextTools/format_function_call.hpp"

#include <gtest/gtest.h>

#include "Core/TextTools/strip_ansi.hpp"

namespace Core::TextTools {
namespace {

TEST(FormatFunctionCallTest, HighlightedMappingOfArguments) {
    EXPECT_EQ(format_function_call("f"), "f(**{})");
    EXPECT_EQ(format_function_call("f", {{"a", 1}, {"b", "x"}}),
              "f(**\x1b[1m{\x1b[0m\x1b[32m'a'\x1b[0m: \x1b[1;36m1\x1b[0m, \x1b[32m'b'\x1b[0m: "
              "\x1b[32m'x'\x1b[0m\x1b[1m}\x1b[0m)");
    EXPECT_EQ(strip_ansi(format_function_call(
                  "extract", {{"dest_dir", PathValue{"C:/x"}}, {"force", true}, {"n", Value()}})),
              "extract(**{'dest_dir': PosixPath('C:/x'), 'force': True, 'n': None})");
}

TEST(FormatFunctionCallTest, WideArgumentsOneEntryToALine) {
    std::string long_text(110, 'x');
    std::string shown = strip_ansi(format_function_call("g", {{"text", long_text}, {"n", 2}}));
    EXPECT_EQ(shown, "g(**{\n    'text': '" + long_text + "',\n    'n': 2\n})");
    // Just fitting 120 columns stays on one line.
    std::string fits(120 - std::string("{'t': ''}").size(), 'y');
    // The frame {'t': ''} takes 9 columns and the text 111, exactly 120. Only the mapping is
    // measured: with "h(**" and ")" the line has 125.
    EXPECT_EQ(strip_ansi(format_function_call("h", {{"t", fits}})), "h(**{'t': '" + fits + "'})");
}

}  // namespace
}  // namespace Core::TextTools
