/*
 * Drives echo against a state that records its chunks, to pin down how a message is cut into lines
 * and how each line is indented, styled and ended. The state remembers between calls whether the
 * next output starts a new line, so an open line is continued without indentation. Level and on
 * flag come from the global echo_indent, and quiet mode from the global debug_ctx, so tests
 * restore both. The last tests cover the chunk rule, a writer that fails and the default state of
 * the thread.
 */
#include "Halvern/detail/vyr/echo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/App/confidential_data.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/console_stream.hpp"
#include "Core/error.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"

namespace Halvern::detail::vyr {
namespace {

// Bold is what echo applies when the options name no style, so it appears in many of the expected
// chunks.
const std::string B = "\x1b[1m";
const std::string R = "\x1b[0m";

// An echo state of its own that keeps every chunk it is given.
struct CapturedEcho {
    std::vector<std::string> chunks;
    // Declared after chunks, which its writer fills. The writer holds the address of this object,
    // so a CapturedEcho must not be copied or moved.
    EchoState state{echo_indent, [this](std::string_view chunk) { chunks.emplace_back(chunk); }};

    // Takes the options a test wants and only adds the redirection to this state, which must
    // outlive their use.
    EchoOptions options(EchoOptions base = {}) {
        base.get_echo_state = [this]() -> EchoState& { return state; };
        return base;
    }
};

// Keeps quiet mode on for a scope. The destructor switches it off even if an assertion leaves the
// test early, but does not restore an earlier quiet state.
struct QuietMode {
    QuietMode() { Core::CmdLine::debug_ctx.set_quiet(true); }
    ~QuietMode() { Core::CmdLine::debug_ctx.set_quiet(false); }
};

TEST(EchoTest, EachLineIsStyledOnItsOwnWithTheIndentationInside) {
    CapturedEcho out;
    auto nested = echo_indent.scope();
    echo("a\nb", out.options());
    // Each line is a chunk of its own, and the reset comes before the line feed so that no style
    // runs over the line end.
    EXPECT_EQ(out.chunks,
              (std::vector<std::string>{B + "    a" + R + "\n", B + "    b" + R + "\n"}));
}

TEST(EchoTest, WithoutValuesWritesTheStyledPrefixAndALineFeed) {
    CapturedEcho out;
    echo(out.options());
    // The style codes are written even around nothing.
    EXPECT_EQ(out.chunks, (std::vector<std::string>{B + R + "\n"}));
}

TEST(EchoTest, EmptyEndLeavesTheLineOpen) {
    CapturedEcho out;
    auto nested = echo_indent.scope();
    echo("x", out.options({.end = ""}));
    echo("y", out.options());
    // y goes on with the open line, so it gets no indentation although the scope is still active.
    EXPECT_EQ(out.chunks, (std::vector<std::string>{B + "    x" + R, B + "y" + R + "\n"}));
}

TEST(EchoTest, CarriageReturnMakesTheNextEchoStartIndented) {
    CapturedEcho out;
    auto nested = echo_indent.scope();
    // A carriage return moves back to the start of the line, so it counts as a line start even
    // though end is empty.
    echo("50%\r", out.options({.end = ""}));
    echo("next", out.options());
    EXPECT_EQ(out.chunks,
              (std::vector<std::string>{B + "    50%\r" + R, B + "    next" + R + "\n"}));
}

TEST(EchoTest, LineEndsCutTheMessageAndOnlyLineFeedAndCarriageReturnIndentTheNext) {
    CapturedEcho out;
    auto nested = echo_indent.scope();
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, and e is one.
    echo(
        "a\rb\r\nc\vd\xe2\x80\xa8"
        "e",
        out.options({.style = no_style}));
    // The vertical tab and the line separator U+2028 cut the message too, but d and e after them
    // are not indented. The pair \r\n counts as one line end.
    EXPECT_EQ(out.chunks, (std::vector<std::string>{"    a\r", "    b\r\n", "    c\v",
                                                    "d\xe2\x80\xa8", "e\n"}));
}

TEST(EchoTest, JoinsTextFormsWithSepAndEnd) {
    CapturedEcho out;
    // Values of any type are joined by their text form, hence True and not true.
    echo("n =", 3, 1.5, true, out.options({.sep = "|", .end = ".\n", .style = no_style}));
    echo("a", "b", out.options({.style = Core::CmdLine::blue}));
    EXPECT_EQ(out.chunks,
              (std::vector<std::string>{"n =|3|1.5|True.\n", "\x1b[34;1ma b" + R + "\n"}));
}

TEST(EchoTest, ExpandsTabsInTheContentButNotInTrailingWhitespace) {
    CapturedEcho out;
    echo("a\tb", out.options({.style = no_style}));
    // The tab stands at the end of the line, so it is kept as trailing whitespace.
    echo("x\t", out.options({.style = no_style}));
    EXPECT_EQ(out.chunks, (std::vector<std::string>{"a   b\n", "x\t\n"}));
}

TEST(EchoTest, ExpandTabs) {
    // Tab stops lie four columns apart: after one character a tab becomes three spaces, and after
    // four it becomes four. The style code in the fifth case is four characters long and so counts
    // as a full step. An accented letter of two bytes is one column.
    const struct {
        std::string line, expected;
    } cases[] = {
        {"a\tb", "a   b"},
        {"\tx", "    x"},
        {"abcd\te", "abcd    e"},
        {"a\t\tb", "a       b"},
        // Escape sequences count as characters; so does each code point.
        {"\x1b[1m\tx", "\x1b[1m    x"},
        {"\xc3\xa9\tx", "\xc3\xa9   x"},
        // Trailing whitespace, line end included, stays as it is.
        {"a\tb \t\n", "a   b \t\n"},
        {" \t\n", " \t\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Core::repr(c.line));
        EXPECT_EQ(expand_tabs(c.line), c.expected);
    }
}

TEST(EchoTest, QuietSilencesUnlessForced) {
    CapturedEcho out;
    QuietMode quiet;
    // Quiet suppresses the whole chunk, so not even a line feed reaches the writer.
    echo("hidden", out.options());
    EXPECT_TRUE(out.chunks.empty());
    echo("shown", out.options({.force = true}));
    EXPECT_EQ(out.chunks, (std::vector<std::string>{B + "shown" + R + "\n"}));
}

TEST(EchoTest, NestedScopesIndentByFourSpacesEach) {
    CapturedEcho out;
    // Reads the state when echo is called, so one set of options serves at any level.
    EchoOptions plain = out.options({.style = no_style});
    {
        auto outer = echo_indent.scope();
        auto inner = echo_indent.scope();
        echo("deep", plain);
        // The level stays at 2 while the flag is off; echo just leaves the indentation out.
        echo_indent.set_on(false);
        echo("flat", plain);
        EXPECT_EQ(echo_indent.str(), "        ");
        // Has to be set back by hand, since the end of a scope lowers the level but is not tied to
        // this flag.
        echo_indent.set_on(true);
    }
    echo("top", plain);
    EXPECT_EQ(out.chunks, (std::vector<std::string>{"        deep\n", "flat\n", "top\n"}));
}

TEST(EchoTest, ConfidentialValuesShowAsStars) {
    CapturedEcho out;
    // Joining uses the hidden form of each value, so the caller need not mask the secret.
    echo("password:", Core::App::ConfidentialStr("s3cret"), out.options({.style = no_style}));
    EXPECT_EQ(out.chunks, (std::vector<std::string>{"password: ********\n"}));
}

TEST(EchoTest, EchoOutputIsOneStepDeeperAndUnstyled) {
    CapturedEcho out;
    echo_output_lines({"a\n", "b"}, out.options());
    echo_output("c", out.options({.style = Core::CmdLine::bold}));
    // The first item brings its own line feed besides the one written after each item, so an
    // indented blank line follows it. Without a style in the options this output is plain, and
    // only the explicit bold is styled.
    EXPECT_EQ(out.chunks,
              (std::vector<std::string>{"    a\n", "    \n", "    b\n", B + "    c" + R + "\n"}));
    EXPECT_EQ(echo_indent(), 0);
}

TEST(EchoTest, ChunkRuleStopsALineFeedInsideAChunk) {
    CapturedEcho out;
    // A line feed may stand only at the end of a chunk; text after it would miss its indentation.
    // Callers of print_line_chunk must split lines first.
    EXPECT_THROW(out.state.print_line_chunk("a\nb"), Core::AssertionError);
    EXPECT_NO_THROW(out.state.print_line_chunk("a\n"));
    EXPECT_NO_THROW(out.state.print_line_chunk("a\r"));
}

TEST(EchoTest, AFailingWriterReleasesTheLockAndKeepsTheLineState) {
    struct WriteFailure : Core::Error {
        using Core::Error::Error;
    };
    // Fails on each write, as a closed output would.
    EchoState state(echo_indent, [](std::string_view) { throw WriteFailure("closed"); });
    EchoOptions options{.get_echo_state = [&]() -> EchoState& { return state; }};
    options.end = "";
    EXPECT_THROW(echo("open line", options), WriteFailure);
    // The message had an empty end, so the line counts as open even though its write failed.
    EXPECT_FALSE(state.indent_next_line());
    ASSERT_TRUE(state.mutex().try_lock());
    // Pairs with the try_lock above, so the mutex is not destroyed while locked.
    state.mutex().unlock();
}

TEST(EchoTest, ThreadStateWritesToStandardOutput) {
    Core::CapturedStream stdout_capture(Core::stdout_stream(), true);
    // With no state named in the options, echo uses that of the current thread, which writes to
    // standard output.
    echo("to stdout", EchoOptions{.style = no_style});
    EXPECT_EQ(stdout_capture.text(), "to stdout\n");
    // The line feed closed the line, so the next echo on this thread starts indented and other
    // tests are not affected.
    EXPECT_TRUE(get_thread_local_echo_state().indent_next_line());
}

}  // namespace
}  // namespace Halvern::detail::vyr
