// The advanced command `raise-stop-and-explore`: stops the run for
// exploration in a debugger.
#include "Core/Inspect/StopAndExplore.hpp"
#include "Core/TextTools/normal_code.hpp"
#include "Core/console_stream.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

namespace zazodeverovev::cli {

/// Exists to be found during exploration; nothing calls it.
void test_func() { Core::stdout_stream().write_line("In test func"); }

Core::Value raise_stop_and_explore_command(Core::CmdLine::toolkit::Context&, Core::Mapping&) {
    int test_value = 123;
    Core::stdout_stream().write_line(
        "Run this command under a debugger with a breakpoint on the throw of "
        "Core::Inspect::StopAndExplore; test_value and test_func should then be visible there.");
    throw Core::Inspect::StopAndExplore(Core::Mapping{{"test_value", test_value}});
}

void register_raise_stop_and_explore() {
    zazodeverovev().command(
        {.names = {"raise-stop-and-explore"},
         .help = Core::TextTools::normal_code(R"(
            Raise StopAndExplore exception.

            Start the program under a debugger (with the developer tools of
            BuildTools at hand), for example:

                gdb --args veruvizaver raise-stop-and-explore

            and stop on the throw of the exception ("catch throw" in gdb).
            The frame of raise_stop_and_explore_command then shows
            [b green]test_value[/] and [b green]test_func[/].
         )"),
         .short_help = "Raise StopAndExplore exception",
         .advanced = true})(raise_stop_and_explore_command);
}

}  // namespace zazodeverovev::cli
