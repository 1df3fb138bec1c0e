// Shows nested echo indentation and progress bars redrawn in place: a
// progress scope of about three seconds that stays on screen, with a line
// echoed every ten steps above the bar, then a tracked sequence whose bar
// is removed when the walk ends. Ctrl-C stops it between steps.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "Core/CmdLine/colored.hpp"
#include "Core/error.hpp"
#include "Core/user_break.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/progress.hpp"

namespace vyr = Halvern::detail::vyr;

namespace {

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void run_demo() {
    vyr::echo("Echo and progress demo");
    auto level_one = vyr::echo_indent.scope();
    vyr::echo("Level one");
    {
        auto level_two = vyr::echo_indent.scope();
        vyr::echo("Level two", vyr::EchoOptions{.style = Core::CmdLine::green});
        vyr::ProgressCtx bar("Getting file info...", 30,
                             {.delay = 0.5, .display = {.transient = false}});
        for (int file = 0; file < 30; ++file) {
            Core::check_user_break();
            pause(100);
            bar.update({.advance = 1});
            if (file % 10 == 9) vyr::echo("Checked", file + 1, "files");
        }
    }
    vyr::echo("Back at level one");
    std::vector<int> items(15);
    for (int item : vyr::delayed_track(items, "Tracking...", {.delay = 0.3})) {
        (void)item;
        Core::check_user_break();
        pause(100);
    }
    vyr::echo("Done", vyr::EchoOptions{.style = Core::CmdLine::blue});
}

}  // namespace

int main() {
    Core::install_user_break_handler();
    try {
        run_demo();
    } catch (const Core::UserBreak&) {
        std::fputs("\nInterrupted\n", stderr);
        return 1;
    }
    return 0;
}
