/*
 * Exercises the global echo_indent object, which holds an indentation level for each thread and
 * one indent string for the whole process. Scopes raise the level and lower it again when they
 * end, and the call form can set a starting level on a thread that has not used it yet. Tests that
 * need such a fresh level run their body on a new thread, and tests that change shared settings
 * put them back.
 */
#include "Halvern/detail/vyr/echo_indent.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "Core/error.hpp"

namespace Halvern::detail::vyr {
namespace {

// Runs `body` on a thread of its own, where the level starts anew.
void in_new_thread(const std::function<void()>& body) {
    std::thread worker(body);
    // Waits for the thread, so the body may capture the locals of its caller by reference and
    // their results can be read afterwards.
    worker.join();
}

TEST(EchoIndentTest, ScopesRaiseAndLowerTheThreadsLevel) {
    EXPECT_EQ(echo_indent(), 0);
    {
        auto outer = echo_indent.scope();
        auto inner = echo_indent.scope();
        EXPECT_EQ(echo_indent(), 2);
        EXPECT_EQ(echo_indent.str(), "        ");
        EXPECT_EQ(echo_indent.repr(), "EchoIndent of 2 * '    '");
        std::optional<int> other_thread;
        in_new_thread([&] { other_thread = echo_indent(); });
        // The two open scopes belong to the calling thread; the new one starts at 0.
        EXPECT_EQ(other_thread, 0);
    }
    EXPECT_EQ(echo_indent(), 0);
    EXPECT_EQ(to_string(echo_indent), "");
}

TEST(EchoIndentTest, AFailureInsideAScopeStillLowersTheLevel) {
    try {
        auto nested = echo_indent.scope();
        // Unwinding destroys the scope before the handler runs, which brings the level back to 0.
        throw Core::ValueError("inside");
    } catch (const Core::ValueError&) {
    }
    EXPECT_EQ(echo_indent(), 0);
}

TEST(EchoIndentTest, LeavingAtLevelZeroIsStopped) {
    EXPECT_THROW(echo_indent.leave(), Core::AssertionError);
    // The refused call left the level at 0 instead of taking it to -1.
    EXPECT_EQ(echo_indent(), 0);
}

TEST(EchoIndentTest, CallFormSetsTheLevelOnlyBeforeItWasUsed) {
    in_new_thread([] {
        // Setting returns nullopt, which tells it from a read, where the level comes back.
        EXPECT_EQ(echo_indent(3), std::nullopt);
        EXPECT_EQ(echo_indent(), 3);
        EXPECT_EQ(echo_indent.str(), std::string(12, ' '));
        // By now the level has been set and read, so a second start value is refused.
        EXPECT_THROW(echo_indent(1), Core::AssertionError);
    });
    in_new_thread([] {
        EXPECT_EQ(echo_indent(), 0);  // reading it as a number sets it
        EXPECT_THROW(echo_indent(2), Core::AssertionError);
    });
}

TEST(EchoIndentTest, IndentStringIsSharedByTheProcess) {
    in_new_thread([] {
        // The level of 2 ends with this thread, but the "--" outlasts it.
        EXPECT_EQ(echo_indent(2, "--"), std::nullopt);
        EXPECT_EQ(echo_indent.str(), "----");
    });
    EXPECT_EQ(echo_indent.indent(), "--");
    // Without a level only the string is changed and the current level is returned. This restores
    // the four spaces that other tests in the process expect.
    EXPECT_EQ(echo_indent(std::nullopt, "    "), 0);
    EXPECT_EQ(echo_indent.indent(), "    ");
}

TEST(EchoIndentTest, OnFlagIsTheTruthValueAndLeavesTheTextForm) {
    auto nested = echo_indent.scope();
    // Switching off does not touch the level or the text form; code that indents has to ask for
    // the truth value.
    echo_indent.set_on(false);
    EXPECT_FALSE(static_cast<bool>(echo_indent));
    EXPECT_EQ(echo_indent.str(), "    ");
    // Needed for more than the check below: later tests share this object.
    echo_indent.set_on(true);
    EXPECT_TRUE(static_cast<bool>(echo_indent));
}

}  // namespace
}  // namespace Halvern::detail::vyr
