// What the prepared streams keep of escape sequences.
#include "Core/console_stream.hpp"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(StripSgr, RemovesColoursAndKeepsCursorMovesAndErasing) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\x1b[1;31mred\x1b[0m", "red"},
        {"\x1b[m plain", " plain"},
        {"\r\x1b[2A\x1b[0Jbar \x1b[38;2;1;2;3m━\x1b[0m", "\r\x1b[2A\x1b[0Jbar ━"},
        {"\x1b[?25l hidden cursor \x1b[?25h", "\x1b[?25l hidden cursor \x1b[?25h"},
        {"cut \x1b[31", "cut \x1b[31"},  // an unfinished sequence is left as it is
        {"no escapes", "no escapes"},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::strip_sgr(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace Core
