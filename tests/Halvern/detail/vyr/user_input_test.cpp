/*
 * Drives the yes/no and line prompts with known input and compares the returned value, the number
 * of reads and the exact characters written. Answers stands in for the keyboard in most tests,
 * while the last one replaces standard input itself. A Transcript is created before the prompt is
 * called, since it sees only what is written during its lifetime.
 */
#include "Halvern/detail/vyr/user_input.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "Core/console_input.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/transcript.hpp"
#include "support/stdin_from.hpp"

namespace Halvern::detail::vyr {
namespace {

using namespace testing;

// Gives the answers in order, then fails as the end of the input does.
struct Answers {
    // Used up from the front, so one object scripts one question, repeats included.
    std::deque<std::string> left;
    int asked = 0;
    InputFunction function() {
        // The lambda holds a pointer to this object, which must outlive it and not move.
        return [this] {
            // Counted before the throw, so a read that meets the end of the input counts too.
            ++asked;
            if (left.empty()) throw Core::EOFError();
            std::string answer = left.front();
            left.pop_front();
            return answer;
        };
    }
};

// The first RESET ends both the bold and the yellow, which leaves "): " plain.
std::string ask_prompt(const std::string& msg, const std::string& hint) {
    return BOLD + msg + " (" + DARK_YELLOW + hint + RESET + "): " + RESET;
}

TEST(AskUserTest, AnswersDefaultsAndAskingAgain) {
    const struct {
        const char* label;
        std::optional<bool> default_;
        std::deque<std::string> answers;
        bool expected;
        int asked;
    } cases[] = {
        {"y", std::nullopt, {"y"}, true, 1},
        {"N in upper case", std::nullopt, {"N"}, false, 1},
        {"empty answer without a default asks again", std::nullopt, {"", "n"}, false, 2},
        {"empty answer gives the default true", true, {""}, true, 1},
        {"empty answer gives the default false", false, {""}, false, 1},
        {"N against the default true", true, {"N"}, false, 1},
        {"yes, blanks and other words ask again", true, {"yes", " y", "y ", "no", "Y"}, true, 5},
    };
    // In the last row four answers are refused, even "no" and the padded "y ", and "Y" is the
    // fifth read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Transcript out;
        Answers answers{c.answers};
        EXPECT_EQ(ask_user("Go on?", c.default_, answers.function()), c.expected);
        EXPECT_EQ(answers.asked, c.asked);
    }
}

TEST(AskUserTest, PromptShowsTheHintOfTheDefaultEvenInQuietMode) {
    const struct {
        std::optional<bool> default_;
        const char* hint;
    } cases[] = {{std::nullopt, "y/n"}, {true, "Y/n"}, {false, "y/N"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        Transcript out;
        QuietMode quiet;
        // "maybe" is refused, so the same prompt must appear a second time.
        Answers answers{{"maybe", "y"}};
        ask_user("Go on?", c.default_, answers.function());
        EXPECT_EQ(out.text(), ask_prompt("Go on?", c.hint) + ask_prompt("Go on?", c.hint));
    }
}

// The default true applies to an empty answer, not to the end of the input: "yes" is refused, the
// second read throws, and a newline closes the open prompt line.
TEST(AskUserTest, EndOfInputEndsTheQuestionAndItsLine) {
    Transcript out;
    Answers answers{{"yes"}};
    EXPECT_THROW(ask_user("Go on?", true, answers.function()), Core::EOFError);
    EXPECT_EQ(answers.asked, 2);
    EXPECT_EQ(out.text(), ask_prompt("Go on?", "Y/n") + ask_prompt("Go on?", "Y/n") + "\n");
}

TEST(GetUserInputTest, PromptIsIndentedAndTheNextEchoStartsAnIndentedLine) {
    Transcript out;
    {
        auto nested = echo_indent.scope();
        Answers answers{{"42"}};
        EXPECT_EQ(_get_user_input("Answer: ", std::nullopt, answers.function()), "42");
        echo("next", EchoOptions{.style = no_style});
    }
    // Of the five blanks after the colon, one belongs to the prompt and four are the indentation
    // of the next echo.
    EXPECT_EQ(out.text(), "    Answer:     next\n");
}

TEST(UserInputTest, ReadsALineFromStandardInputWithItsPrompt) {
    test_support::StdinFrom input("Alice\nhunter2\n");
    Transcript out;
    EXPECT_EQ(user_input("Name"), "Alice");
    EXPECT_EQ(user_input("Password", Core::CmdLine::blue, true), "hunter2");
    EXPECT_THROW(user_input("More"), Core::EOFError);
    // The line ends of the input are not echoed, so the prompts run together; the only newline
    // comes from the read that fails.
    EXPECT_EQ(out.text(), DARK_YELLOW + "Name: " + RESET + BLUE + "Password: " + RESET +
                              DARK_YELLOW + "More: " + RESET + "\n");
}

}  // namespace
}  // namespace Halvern::detail::vyr
