/*
 * Checks the progress bar front end: when it first draws, how it redraws, and what it leaves
 * behind when it ends. Most tests give it a FakeConsole that records the terminal text, and those
 * about the delay add a ScriptedClock that hands out fixed times, so nothing has to wait. The last
 * tests join the bar to echo, where both write to one terminal and the echoed lines must land
 * above the live bar.
 */
#include "Halvern/detail/vyr/progress.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/console_stream.hpp"
#include "Core/env_options.hpp"
#include "Core/error.hpp"
#include "Core/progress_display_fake_console.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/env_options.hpp"
#include "support/scoped_env.hpp"

namespace Halvern::detail::vyr {
namespace {

using Core::testing::FakeConsole;
using Core::testing::ScriptedClock;

// The ANSI sequence that makes the cursor visible again.
const std::string SHOW = "\x1b[?25h";

// Standard output counts as a terminal of 60 columns while the object lives.
class StdoutTerminal {
  public:
    StdoutTerminal() : env_(std::in_place) {
        env_->set("VYR_STDOUT_IS_TERMINAL", "1");
        env_->set("VYR_STDOUT_WIDTH", "60");
        // Called after both variables are set, so a reading made from here on finds them.
        install_env_options();
    }
    ~StdoutTerminal() {
        // The variables are put back before the kept reading is dropped; a reading made between
        // the two steps in the other order would outlive this object.
        env_.reset();
        Core::detail::reset_env_options();
    }
    StdoutTerminal(const StdoutTerminal&) = delete;
    StdoutTerminal& operator=(const StdoutTerminal&) = delete;

  private:
    std::optional<test_support::ScopedEnv> env_;
};

// Three steps of one, all reported through the update function.
void three_steps(const UpdateProgressFunction& update) {
    for (int i = 0; i < 3; ++i) update({.advance = 1});
}

TEST(ProgressCtxTest, UpdatesWithinTheDelayLeaveNothingOnTheTerminal) {
    for (bool transient : {true, false}) {
        SCOPED_TRACE(transient);
        FakeConsole term;
        // One time for the start and one for each of the three updates. The last update comes at
        // 0.9, still within the default delay, so even a bar that is not transient leaves no text.
        ScriptedClock clock{{0, 0.2, 0.5, 0.9}};
        progress_ctx("Getting file info...", 3, three_steps,
                     {.get_time = clock.function(),
                      .display = {.console = term.console(), .transient = transient}});
        EXPECT_EQ(term.text(), "");
    }
}

TEST(ProgressCtxTest, DrawsFirstAtTheUpdateAfterTheDelayAndThenStopsReadingTheClock) {
    FakeConsole term;
    ScriptedClock clock{{0, 0.5, 0.9, 1.5}};  // start, then one time per update
    ProgressCtx bar("Working...", 5,
                    {.get_time = clock.function(), .display = {.console = term.console()}});
    bar.update({.advance = 1});
    bar.update({.advance = 1});
    EXPECT_EQ(term.text(), "");
    bar.update({.advance = 1});
    // The two undrawn steps were still counted, so the first picture, at 1.5, already shows 3/5.
    EXPECT_NE(Core::TextTools::strip_ansi(term.text()).find(" 3/5 "), std::string::npos);
    EXPECT_EQ(clock.reads, 4);
    bar.update({.advance = 1});
    bar.update({.description = "Still working..."});
    // Once the bar is showing, the delay is settled and the clock is no longer asked: still four
    // reads after five updates.
    EXPECT_EQ(clock.reads, 4);
    EXPECT_EQ(term.redraws(), 3u);  // each update redraws the one line in place
    EXPECT_NE(Core::TextTools::strip_ansi(term.text()).find("\rStill working... "),
              std::string::npos);
}

TEST(ProgressCtxTest, WithoutDelayTheBarShowsAtTheFirstUpdate) {
    // A delay of zero and an absent delay mean the same here: the first update draws.
    for (std::optional<double> delay : {std::optional<double>(0), std::optional<double>()}) {
        FakeConsole term;
        ProgressCtx bar("Working...", 3, {.delay = delay, .display = {.console = term.console()}});
        bar.update({.advance = 1});
        EXPECT_NE(Core::TextTools::strip_ansi(term.text()).find("\rWorking... "),
                  std::string::npos);
        EXPECT_NE(Core::TextTools::strip_ansi(term.text()).find(" 1/3 "), std::string::npos);
    }
}

TEST(ProgressCtxTest, UpdateWithoutRefreshDoesNotRedraw) {
    FakeConsole term;
    ProgressCtx bar("Working...", 3, {.delay = 0, .display = {.console = term.console()}});
    // The step is counted but not drawn, so the next update goes straight to 2/3.
    bar.update({.advance = 1, .refresh = false});
    EXPECT_EQ(term.text(), "");
    bar.update({.advance = 1});
    EXPECT_NE(Core::TextTools::strip_ansi(term.text()).find(" 2/3 "), std::string::npos);
}

TEST(ProgressCtxTest, QuietAcceptsEveryUpdateAndDrawsNothing) {
    FakeConsole term;
    // This switch is shared by the whole process. It is turned off again below, since otherwise
    // later tests would draw nothing.
    Core::CmdLine::debug_ctx.set_quiet(true);
    progress_ctx("Working...", 3,
                 [](const UpdateProgressFunction& update) {
                     update({.total = 4,
                             .completed = 1,
                             .advance = 2,
                             .description = "x",
                             .visible = true,
                             .refresh = true});
                     three_steps(update);
                 },
                 {.delay = 0, .display = {.console = term.console()}});
    Core::CmdLine::debug_ctx.set_quiet(false);
    EXPECT_EQ(term.text(), "");
    // Quiet mode is decided before the console is even asked whether it is a terminal.
    EXPECT_EQ(term.terminal_queries, 0);
}

TEST(ProgressCtxTest, CaptionCarriesTheEchoIndentation) {
    FakeConsole term;
    auto nested = echo_indent.scope();
    progress_ctx("Getting file info...", 3, three_steps,
                 {.delay = 0, .display = {.console = term.console()}});
    EXPECT_NE(Core::TextTools::strip_ansi(term.text()).find("\r    Getting file info... "),
              std::string::npos);
}

TEST(ProgressCtxTest, AFailureInTheBodyStopsTheDisplayAndTravelsOn) {
    for (bool transient : {true, false}) {
        SCOPED_TRACE(transient);
        FakeConsole term;
        auto body = [](const UpdateProgressFunction& update) {
            update({.advance = 1});
            throw Core::ValueError("boom");
        };
        try {
            progress_ctx(
                "Working...", 3, body,
                {.delay = 0, .display = {.console = term.console(), .transient = transient}});
            FAIL() << "the failure did not travel on";
        } catch (const Core::ValueError& e) {
            EXPECT_EQ(e.message(), "boom");
        }
        // On the way out a transient bar is wiped from its line, while a lasting one keeps its
        // line and ends it with a line feed. Both must finish by showing the cursor, or a failure
        // would leave the terminal without one.
        EXPECT_TRUE(term.text().ends_with((transient ? "\r\x1b[0J" : "\x1b[0J\n") + SHOW));
    }
}

TEST(ProgressCtxTest, GivesTheBodysResult) {
    FakeConsole term;
    int result = progress_ctx("Working...", 1, [](const UpdateProgressFunction&) { return 7; },
                              {.display = {.console = term.console()}});
    EXPECT_EQ(result, 7);
}

TEST(ProgressCtxTest, DummyUpdateAcceptsAnything) {
    UpdateProgressFunction update = _dummy_progress_update;
    update({.advance = 1});
    // Takes arguments of unrelated types as well, so it can stand in wherever an update function
    // is called.
    _dummy_progress_update(1, "x", 2.5);
}

TEST(DelayedTrackFrontEndTest, IndentsTheDescription) {
    FakeConsole term;
    auto nested = echo_indent.scope();
    std::vector<std::string> seen;
    for (const std::string& item :
         delayed_track(std::vector<std::string>{"a", "b"}, std::nullopt,
                       {.delay = 0, .display = {.console = term.console(), .transient = false}})) {
        seen.push_back(item);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    std::string text = Core::TextTools::strip_ansi(term.text());
    EXPECT_NE(text.find("\r    Working... "), std::string::npos) << text;
    // The total of 2 in "2/2" was not passed in by the test, and neither was the caption
    // "Working...".
    EXPECT_TRUE(text.ends_with(" 2/2 ?/s 0:00:00\n")) << text;
}

TEST(ProgressCtxTest, EchoedLinesGoAboveTheLiveBar) {
    // Made before the bar, which gets no console of its own here and so depends on standard output
    // counting as a terminal.
    StdoutTerminal terminal;
    Core::CapturedStream out(Core::stdout_stream(), true);
    {
        // The inner block ends the bar, then the indentation, before the captured text is read, so
        // the final picture is complete.
        auto nested = echo_indent.scope();
        ProgressCtx bar("Getting file info...", 3, {.delay = 0, .display = {.transient = false}});
        bar.update({.advance = 1});
        echo("Checked 1 file");
        bar.update({.advance = 1});
    }
    // The raw text holds several redraws of the bar; screen_lines reduces it to what a viewer
    // would see at the end. Two lines there mean that the echo did not leave a stale copy of the
    // bar behind.
    const std::vector<std::string> screen = Core::testing::screen_lines(out.text());
    ASSERT_EQ(screen.size(), 2u) << out.text();
    EXPECT_EQ(screen[0], "    Checked 1 file");
    EXPECT_TRUE(screen[1].starts_with("    Getting file info... ")) << screen[1];
    EXPECT_NE(screen[1].find(" 2/3 "), std::string::npos) << screen[1];
}

TEST(EchoStateConsoleTest, WritesLineChunksThroughTheState) {
    std::vector<std::string> chunks;
    EchoState state(echo_indent, [&](std::string_view chunk) { chunks.emplace_back(chunk); });
    Core::ProgressConsole console = echo_state_console(state);
    // The state receives the text cut after each line feed. This write becomes two chunks, the
    // second still open, and the next write closes that line with a chunk of its own.
    console.write("\rone\x1b[0K\ntwo\x1b[0J");
    console.write("\n");
    EXPECT_EQ(chunks, (std::vector<std::string>{"\rone\x1b[0K\n", "two\x1b[0J", "\n"}));
    // The last chunk ended a line, so the state must know that the next echoed text starts a fresh
    // one and needs its indentation.
    EXPECT_TRUE(state.indent_next_line());
}

}  // namespace
}  // namespace Halvern::detail::vyr
