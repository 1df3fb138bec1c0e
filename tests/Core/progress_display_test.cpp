/*
 * Checks the progress display from single line rendering up to the delayed_track loop wrapper. The
 * first tests render a TaskView directly and compare text and colours; the later ones drive a
 * Progress through start, updates and stop against a FakeConsole, and compare the exact bytes
 * written. Where other output is mixed in, screen_lines replays the escape sequences so that the
 * test compares what a reader would see. Clocks are faked except in the timer tests, which really
 * sleep and therefore ask for minimum redraw counts only.
 */
#include "Core/progress_display.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Core/TextTools/detail/styled_text.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/console_stream.hpp"
#include "Core/error.hpp"
#include "Core/progress_display_fake_console.hpp"

namespace Core {
namespace {

using detail::TaskLineLook;
using detail::TaskView;
using testing::FakeConsole;
using testing::screen_lines;
using testing::ScriptedClock;

// Terminal sequences that hide the cursor, show it again, and erase from the cursor to the end of
// the screen.
const std::string HIDE = "\x1b[?25l";
const std::string SHOW = "\x1b[?25h";
const std::string ERASE_DOWN = "\x1b[0J";

TEST(TaskLineTest, ShowsTheFiveColumnsInOrder) {
    // Half of ten cells is five full ones. Both the elapsed 2 seconds and the five remaining steps
    // at 2.5 a second come to 0:00:02.
    TaskView task{.description = "Work", .total = 10, .completed = 5, .elapsed = 2, .speed = 2.5};
    std::string line = detail::render_task_line(task, {.bar_width = 10}, 80);
    EXPECT_EQ(TextTools::strip_ansi(line), "Work ⠴ ━━━━━╺━━━━  5/10 2.5/s 0:00:02");
    // The bar in its theme styles: complete magenta, back bright black.
    EXPECT_NE(line.find("\x1b[35m━━━━━\x1b[0m"), std::string::npos);
    // The half cell that opens the unfilled part belongs to the back style, not to the completed
    // one.
    EXPECT_NE(line.find("\x1b[90m╺━━━━\x1b[0m"), std::string::npos);
    EXPECT_NE(line.find("\x1b[36m0:00:02\x1b[0m"), std::string::npos);
}

TEST(TaskLineTest, FinishedTaskShowsItsElapsedTimeAndTheFinishedBar) {
    TaskView task{.description = "Done",
                  .total = 4,
                  .completed = 4,
                  .elapsed = 3.2,
                  .speed = 1.25,
                  .finished = true};
    std::string line = detail::render_task_line(task, {.bar_width = 4, .show_speed = false}, 80);
    // The spinner's cell stays as a blank between its two separators, hence three spaces after
    // Done. The speed column is gone altogether, and 3.2 seconds is cut to 3.
    EXPECT_EQ(TextTools::strip_ansi(line), "Done   ━━━━ 4/4 0:00:03");
    EXPECT_NE(line.find("\x1b[32m━━━━\x1b[0m"), std::string::npos);
    EXPECT_NE(line.find("\x1b[33m0:00:03\x1b[0m"), std::string::npos);
}

TEST(TaskLineTest, HalfStepsAndOtherStyles) {
    TaskView task{.description = "x", .total = 4, .completed = 1, .elapsed = 0};
    // Red must give code 31 and blue 34. The bar expected below is one full red cell, a red half
    // cell and four blue cells, six in all.
    TaskLineLook look{.style = "blue", .complete_style = "red", .bar_width = 6};
    // A quarter of six cells is one and a half.
    EXPECT_EQ(detail::render_bar(task, look, 6),
              "\x1b[31m━\x1b[0m\x1b[31m╸\x1b[0m\x1b[34m━━━━\x1b[0m");
}

TEST(TaskLineTest, FitsTheWidth) {
    TaskView task{.description = "Getting file info...",
                  .total = 100,
                  .completed = 30,
                  .elapsed = 1,
                  .speed = 30};
    for (int64_t width : {40, 60, 120}) {
        SCOPED_TRACE(width);
        std::string line = detail::render_task_line(task, {}, width);
        // The line has to fill the width exactly, not merely stay within it. Cells are counted
        // instead of bytes, because the bar characters take several bytes each and the colour
        // codes take no room.
        EXPECT_EQ(TextTools::detail::cell_length(line), width);
    }
    // A description of 100 cells cannot fit in 60, so it must be the part that is shortened,
    // ending in an ellipsis.
    task.description = std::string(100, 'd');
    std::string line = detail::render_task_line(task, {}, 60);
    EXPECT_EQ(TextTools::detail::cell_length(line), 60);
    std::string plain = TextTools::strip_ansi(line);
    EXPECT_NE(plain.find("d… "), std::string::npos);
    // The bar keeps room for ten cells.
    size_t bar_cells = 0;
    for (std::string_view cell : {"━", "╺", "╸"}) {
        // Stepping on by one byte lands inside the character just found, but a UTF-8 character
        // cannot match from its middle, so none is counted twice.
        for (size_t at = plain.find(cell); at != std::string::npos; at = plain.find(cell, at + 1))
            ++bar_cells;
    }
    EXPECT_EQ(bar_cells, 10u);
}

TEST(TaskLineTest, UnknownTotalPulses) {
    // Without a total there is no fraction to draw and no end to estimate: the count stands alone
    // as 7, and speed and time show their placeholders.
    TaskView task{.description = "Scanning", .completed = 7, .elapsed = 0};
    std::string line =
        detail::render_task_line(task, {.pulse_style = "yellow", .bar_width = 20}, 80);
    // Looks for one pulse cell with its own colour codes, since neighbouring cells of a pulse may
    // differ in style.
    EXPECT_NE(line.find("\x1b[33m━\x1b[0m"), std::string::npos);
    EXPECT_NE(TextTools::strip_ansi(line).find(" 7 ?/s -:--:--"), std::string::npos);
}

TEST(TaskLineTest, NumberAndTimeFormats) {
    EXPECT_EQ(detail::format_duration(std::nullopt), "-:--:--");
    EXPECT_EQ(detail::format_duration(0), "0:00:00");
    // Fractions of a second are cut, not rounded: 61.8 gives 0:01:01.
    EXPECT_EQ(detail::format_duration(61.8), "0:01:01");
    EXPECT_EQ(detail::format_duration(3725), "1:02:05");
    EXPECT_EQ(detail::format_si(999), "999.0");
    EXPECT_EQ(detail::format_si(1500), "1.5k");
    EXPECT_EQ(detail::format_si(2.5e6), "2.5M");
    // Escape codes count as no cells, so three letters and the ellipsis make up the four, and the
    // closing reset is kept. Text that fits exactly, as in the next check, is left whole.
    EXPECT_EQ(detail::crop_cells("\x1b[1mabcdef\x1b[0m", 4), "\x1b[1mabc…\x1b[0m");
    EXPECT_EQ(detail::crop_cells("abc", 3), "abc");
}

TEST(ProgressTest, DrawsInPlaceAndRemovesATransientDisplay) {
    FakeConsole term;
    Progress display({.console = term.console(), .transient = true});
    display.start();
    TaskID task = display.add_task("Copying...", 10);
    display.update(task, {.advance = 1, .refresh = true});
    // The fake terminal is 60 wide and the display draws at 59, leaving the last column free, so
    // expected lines are rendered at 59 too.
    std::string first = display.render_task(task, 59);
    // Neither start nor add_task has left a drawing of its own here; the hidden cursor and one
    // drawn line are all there is.
    EXPECT_EQ(term.text(), HIDE + "\r" + first + ERASE_DOWN);
    display.update(task, {.advance = 1});  // no redraw without refresh
    EXPECT_EQ(term.text(), HIDE + "\r" + first + ERASE_DOWN);
    display.refresh();
    std::string second = display.render_task(task, 59);
    // Guards the final comparison: if the 1/10 and 2/10 lines were equal, a missing redraw would
    // be harder to notice.
    EXPECT_NE(second, first);
    display.stop();
    // Stopping a transient display returns to the start of the line, erases it and gives the
    // cursor back, with no line feed.
    EXPECT_EQ(term.text(), HIDE + "\r" + first + ERASE_DOWN + "\r" + second + ERASE_DOWN + "\r" +
                               ERASE_DOWN + SHOW);
}

TEST(ProgressTest, ADisplayThatStaysEndsWithItsLastLineAndALineFeed) {
    FakeConsole term;
    {
        Progress display({.console = term.console()});
        // Declared after the display, so it is destroyed first at the end of the block and ends
        // the drawing while the display still exists. The console text is read only after that.
        auto live = display.scope();
        TaskID task = display.add_task("Copying...", 2);
        display.update(task, {.completed = 2, .refresh = true});
    }
    std::string text = TextTools::strip_ansi(term.text());
    // The fake clock stays at 0, so no speed can be worked out and the time is zero. Stripping
    // also removes the code that shows the cursor, which is why the line feed comes last here.
    EXPECT_TRUE(text.ends_with("2/2 ?/s 0:00:00\n")) << text;
    EXPECT_TRUE(term.text().ends_with(SHOW));
}

TEST(ProgressTest, SeveralTasksRedrawFromTheFirstLine) {
    FakeConsole term;
    Progress display({.console = term.console(), .transient = true});
    display.start();
    display.add_task("one", 2);
    display.add_task("two", 2);
    display.refresh();
    display.refresh();
    display.stop();
    std::string text = term.text();
    EXPECT_NE(text.find("\x1b[0K\n"), std::string::npos);
    // After two lines the cursor is on the second, so one step up reaches the first. The lines
    // before the last end in an erase to the end of the line and a line feed.
    EXPECT_NE(text.find("\r\x1b[1A"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\x1b[1A" + ERASE_DOWN + SHOW));
}

// Output written to standard output while a display is drawn live there
// (a log record, an echoed line, a line written in two parts) scrolls up
// above the display, which is drawn again below it; the display never runs
// into a line left open.
TEST(ProgressTest, OtherOutputGoesAboveTheLiveDrawingOnStandardOutput) {
    for (bool transient : {false, true}) {
        for (size_t tasks : {1u, 2u}) {
            SCOPED_TRACE(std::to_string(tasks) + (transient ? " transient" : " staying"));
            CapturedStream out(stdout_stream(), true);
            // Writes to the same captured stream as the rest of the output, which is what lets the
            // two interfere. Width and clock are then fixed so the bars can be predicted.
            ProgressConsole console = default_progress_console();
            console.width = [] { return int64_t{60}; };
            console.get_time = [] { return 0.0; };
            Progress display({.console = console, .transient = transient});
            display.start();
            std::vector<TaskID> ids;
            for (size_t i = 0; i < tasks; ++i)
                ids.push_back(display.add_task("Task " + std::to_string(i), 4));
            display.update(ids[0], {.advance = 1, .refresh = true});
            // Renders afresh at each call, so the expected bars follow the progress made so far.
            auto bars = [&] {
                std::vector<std::string> lines;
                for (TaskID id : ids)
                    lines.push_back(TextTools::strip_ansi(display.render_task(id, 59)));
                return lines;
            };
            auto with_bars = [&](std::vector<std::string> lines) {
                for (const std::string& bar : bars()) lines.push_back(bar);
                return lines;
            };
            EXPECT_EQ(screen_lines(out.text()), with_bars({}));

            stdout_stream().write_line("first");
            EXPECT_EQ(screen_lines(out.text()), with_bars({"first"}));

            stdout_stream().write("sec");
            // With a line left open the bars are off the screen, and even a requested refresh must
            // not bring them back. The line feed in the next write closes the line, and only then
            // are they drawn again, with the progress made meanwhile.
            display.update(ids[0], {.advance = 1, .refresh = true});
            EXPECT_EQ(screen_lines(out.text()), (std::vector<std::string>{"first", "sec"}));
            stdout_stream().write("ond\n");
            EXPECT_EQ(screen_lines(out.text()), with_bars({"first", "second"}));

            display.update(ids[0], {.advance = 1, .refresh = true});
            display.stop();
            stdout_stream().write_line("after");
            std::vector<std::string> expected = {"first", "second"};
            // A staying display leaves its bars between the earlier output and what follows; a
            // transient one leaves no trace.
            if (!transient) expected = with_bars(expected);
            expected.push_back("after");
            EXPECT_EQ(screen_lines(out.text()), expected);
            EXPECT_TRUE(out.text().ends_with(SHOW + "after\n"));
        }
    }
}

TEST(ProgressTest, HiddenTasksAreNotDrawn) {
    FakeConsole term;
    Progress display({.console = term.console()});
    display.start();
    // The final false adds the task as not visible.
    TaskID task = display.add_task("later", 2, 0, false);
    display.update(task, {.advance = 1, .refresh = true});
    display.stop();
    // Not even the cursor codes may be written when there is nothing to draw.
    EXPECT_EQ(term.text(), "");
}

TEST(ProgressTest, OffATerminalOnlyAStayingDisplayPrintsItsFinalLineOnce) {
    for (bool transient : {false, true}) {
        SCOPED_TRACE(transient);
        FakeConsole term;
        term.terminal = false;
        Progress display({.auto_refresh = true, .console = term.console(), .transient = transient});
        display.start();
        TaskID task = display.add_task("Copying...", 3);
        display.update(task, {.completed = 3, .refresh = true});
        display.stop();
        if (transient) {
            EXPECT_EQ(term.text(), "");
        } else {
            // Away from a terminal the line comes without carriage return, erasing or cursor
            // codes, and neither the requested refresh nor the timer adds a second copy.
            EXPECT_EQ(term.text(), display.render_task(task, 59) + "\n");
        }
    }
}

TEST(ProgressTest, DisabledDrawsNothingAndAsksNothing) {
    FakeConsole term;
    Progress display({.auto_refresh = true, .console = term.console(), .disable = true});
    display.start();
    TaskID task = display.add_task("Copying...", 3);
    display.update(task, {.completed = 3, .refresh = true});
    display.stop();
    EXPECT_EQ(term.text(), "");
    // A disabled display must not even ask whether the console is a terminal.
    EXPECT_EQ(term.terminal_queries, 0);
}

TEST(ProgressTest, RefreshRateZeroOrAbsentMeansTen) {
    // Zero is treated like a missing value and replaced by the default of 10, while other rates
    // such as 4 are kept.
    EXPECT_EQ(Progress({.refresh_per_second = 0}).refresh_per_second(), 10);
    EXPECT_EQ(Progress(ProgressSettings{}).refresh_per_second(), 10);
    EXPECT_EQ(Progress({.refresh_per_second = 4}).refresh_per_second(), 4);
}

TEST(ProgressTest, AutomaticRefreshRedrawsOnATimerUntilStopped) {
    FakeConsole term;
    Progress display({.auto_refresh = true, .console = term.console(), .refresh_per_second = 20});
    display.start();
    display.add_task("Waiting...", 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    display.stop();
    // At 20 a second, 400 ms has room for about eight redraws; asking for two leaves slack for a
    // busy machine.
    EXPECT_GE(term.redraws(), 2u);
    std::string after_stop = term.text();
    // Three refresh periods long, so a timer that outlived stop would show up as extra text.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(term.text(), after_stop);
}

// The first close tag ends the surrounding style and the second has nothing left to close. The
// error must come from add_task, before anything is drawn.
TEST(ProgressTest, BadMarkupInADescriptionFailsAtOnce) {
    Progress display;
    // The description is placed inside an open style; a second close tag matches nothing.
    EXPECT_THROW(display.add_task("a[/][/]b", 1), Error);
}

TEST(ProgressDelayTest, PassesOnceStrictlyAfterTheDelay) {
    // The first value is read on construction and becomes the start, so the checks see 0.5, 1 and
    // 1.25 seconds. The fifth value must stay unused.
    ScriptedClock clock{{10, 10.5, 11, 11.25, 12}};
    ProgressDelay delay(clock.function(), 1);
    EXPECT_TRUE(delay.pending());
    EXPECT_FALSE(delay.check());  // 0.5 s
    EXPECT_FALSE(delay.check());  // exactly 1 s
    EXPECT_TRUE(delay.check());   // 1.25 s
    EXPECT_FALSE(delay.pending());
    // Once passed, check gives false without reading the clock again, which keeps the count of
    // reads at four.
    EXPECT_FALSE(delay.check());
    EXPECT_EQ(clock.reads, 4);
    // An absent delay and a delay of zero both mean there is nothing to wait for, so the object is
    // not pending from the start.
    for (std::optional<double> none : {std::optional<double>(), std::optional<double>(0)}) {
        ProgressDelay no_delay(clock.function(), none);
        EXPECT_FALSE(no_delay.pending());
    }
}

TEST(DelayedTrackTest, AStayingDisplayEndsWithTheFinishedBarAfterAShortWalk) {
    FakeConsole term;
    std::vector<int> seen;
    // The clock never moves from 0, so the delay does not run out during the loop. The finished
    // bar is drawn all the same when the walk ends, because the display is a staying one.
    for (int item : delayed_track(std::vector<int>{1, 2, 3},
                                  {.display = {.console = term.console(), .transient = false}})) {
        EXPECT_EQ(term.text(), "");  // hidden within the delay
        seen.push_back(item);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    std::string text = TextTools::strip_ansi(term.text());
    EXPECT_TRUE(text.starts_with("\rWorking... "));
    EXPECT_TRUE(text.ends_with(" 3/3 ?/s 0:00:00\n")) << text;
}

TEST(DelayedTrackTest, NothingHappensUntilTheFirstItemIsAskedFor) {
    FakeConsole term;
    auto tracked =
        delayed_track(std::vector<int>{1}, {.delay = 0, .display = {.console = term.console()}});
    // Creating the range must not touch the console; the single terminal query counted below comes
    // with the iteration.
    EXPECT_EQ(term.terminal_queries, 0);
    for (int item : tracked) EXPECT_EQ(item, 1);
    EXPECT_EQ(term.terminal_queries, 1);
}

TEST(DelayedTrackTest, StopsItsTimerWhenTheConsumerStopsEarlyOrFails) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        FakeConsole term;
        std::vector<int> items{1, 2, 3};
        try {
            for (int item : delayed_track(
                     items, {.delay = 0,
                            .display = {.console = term.console(), .refresh_per_second = 20}})) {
                (void)item;
                // Six refresh periods spent inside the loop body, so redraws can only come from
                // the timer and not from moving to the next item.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (fail) throw ValueError("consumer failed");
                break;
            }
            // Reached only after the break, since the throw skips it; it fails if the exception
            // got lost on the way out.
            EXPECT_FALSE(fail);
        } catch (const ValueError& e) {
            EXPECT_EQ(e.message(), "consumer failed");
        }
        EXPECT_GE(term.redraws(), 2u);  // drawn on the timer, then removed
        // Both ways of leaving the loop early must wipe the drawing and restore the cursor.
        EXPECT_TRUE(term.text().ends_with("\r" + ERASE_DOWN + SHOW));
        std::string after = term.text();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(term.text(), after);
    }
}

TEST(DelayedTrackTest, QuietDrawsNothing) {
    FakeConsole term;
    int count = 0;
    for (int item :
         delayed_track(std::vector<int>{1, 2},
                       {.delay = 0, .display = {.console = term.console()}, .quiet = true})) {
        // Quiet silences the drawing only; both items still arrive and add up to 3.
        count += item;
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(term.text(), "");
}

TEST(DelayedTrackTest, AGivenDisplayMustHoldNoTask) {
    Progress display;
    display.add_task("other", 1);
    std::vector<int> items{1};
    auto tracked = delayed_track(items, {.progress = &display});
    // The task already present is noticed when iteration begins, not when the range is made, so
    // the call above does not throw.
    EXPECT_THROW(tracked.begin(), AssertionError);
}

}  // namespace
}  // namespace Core
