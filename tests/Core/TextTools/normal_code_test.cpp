/*
 * Checks that normal_code removes the common indentation, blank lines at both ends and trailing
 * white space, and turns each four-space step into the given unit.
 */
#include "Core/TextTools/normal_code.hpp"

#include <gtest/gtest.h>

namespace Core::TextTools {
namespace {

TEST(NormalCodeTest, FlushLeftBlocks) {
    struct Case {
        std::string text;
        std::string unit;
        std::string expected;
    };
    // Steps are converted before the common indentation is removed. With a two-space unit, 6 and
    // 12 spaces become 4 and 6, which leaves 2 before "b"; removing the common 6 first would leave
    // 4.
    const Case cases[] = {
        {"\n    a\n        b\n    c\n", "    ", "a\n    b\nc"},
        {"\n\n    a\n\n    b  \n   \n", "    ", "a\n\nb"},
        {"        a\n            b", "  ", "a\n  b"},
        {"      a\n            b", "  ", "a\n  b"},  // 4+2 spaces become 2+2, 12 become 6
        {"\t a\n\t\tb", "    ", " a\n\tb"},
        {"\t a\n  b", "    ", "\t a\n  b"},
        {"no indent\n  x", "    ", "no indent\n  x"},
        {"   \n\t\n", "    ", ""},
        {"", "    ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normal_code(c.text, c.unit), c.expected);
    }
}

}  // namespace
}  // namespace Core::TextTools
