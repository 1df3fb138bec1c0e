/*
 * Checks that indent puts the prefix before lines that hold more than white space, a no-break
 * space counting as white space, and keeps LF, CR LF and lone CR line ends as they are.
 */
#include "Core/TextTools/indent.hpp"

#include <gtest/gtest.h>

namespace Core::TextTools {
namespace {

TEST(IndentTest, PrefixesNonBlankLinesOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a", "> a"},
        {"a\n", "> a\n"},
        {"a\n\n  \nb", "> a\n\n  \n> b"},
        {"a\r\nb\rc", "> a\r\n> b\r> c"},
        {" x\n\t\n", ">  x\n\t\n"},
        {"\xc2\xa0\nz", "\xc2\xa0\n> z"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(indent(text, "> "), expected);
    }
}

}  // namespace
}  // namespace Core::TextTools
