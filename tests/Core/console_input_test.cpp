/*
 * Checks reading answers line by line from standard input, which StdinFrom replaces with a given
 * text for the length of a test. Each call takes one line without its line end, and EOFError tells
 * that no line is left. An empty line is therefore an answer, not the end.
 */
#include "Core/console_input.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Core/console_stream.hpp"
#include "support/stdin_from.hpp"

namespace Core {
namespace {

TEST(ReadInputLineTest, LinesOneAfterAnotherThenEndOfInput) {
    // The last case passes lengths because a plain literal would stop at its NUL byte: 5 bytes go
    // in, 4 come out without the line feed.
    const struct {
        const char* label;
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {"line ends removed", "first\r\nsecond\n\nlast", {"first", "second", "", "last"}},
        {"empty input", "", {}},
        {"a lone line feed is an empty answer", "\n", {""}},
        {"bytes as they come", std::string("a\0b\xff\n", 5), {std::string("a\0b\xff", 4)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        test_support::StdinFrom input(c.input);
        for (const std::string& expected : c.lines) EXPECT_EQ(read_input_line(), expected);
        // Asked twice, as the end of input must stay the end and not turn into an empty answer on
        // a later call.
        for (int again = 0; again < 2; ++again) {
            try {
                read_input_line();
                ADD_FAILURE() << "no end of input";
            } catch (const EOFError& e) {
                EXPECT_STREQ(e.what(), "No answer: the input has ended");
            }
        }
    }
}

TEST(ReadInputLineTest, HiddenInputThatIsNoTerminalIsReadAsItIsAndWritesNothing) {
    test_support::StdinFrom input("s3cret\n");
    CapturedStream out(stdout_stream(), true);
    EXPECT_EQ(read_input_line({.hidden = true}), "s3cret");
    EXPECT_EQ(out.text(), "");
    EXPECT_THROW(read_input_line({.hidden = true}), EOFError);
}

TEST(ReadInputLineTest, ALineLongerThanTheBoundFails) {
    const std::string longest(MAX_INPUT_LINE_BYTES, 'x');
    test_support::StdinFrom input(longest + "\n" + longest + "y\n");
    EXPECT_EQ(read_input_line(), longest);
    try {
        read_input_line();
        FAIL() << "no failure";
    } catch (const UserValueError& e) {
        EXPECT_STREQ(e.what(), "The answer is longer than 65536 bytes");
    }
}

}  // namespace
}  // namespace Core
