// The advanced command `raise-stop-and-explore`: stops the run for
// exploration in a debugger.
#include "zazodeverovev/cli/raise_stop_and_explore.hpp"

#include <utility>

#include "Core/Inspect/get_context.hpp"
#include "Core/Inspect/src_info.hpp"
#include "Core/Inspect/stop_and_explore.hpp"
#include "Core/TextTools/normal_code.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

namespace zazodeverovev::cli {

void test_func() { Halvern::detail::vyr::echo("In test func"); }

Core::Value raise_stop_and_explore_command(Core::CmdLine::toolkit::Context&, Core::Mapping&) {
    // A named local rather than a temporary, because its address goes into the context below and a
    // debugger halted at the throw can then find it by name.
    Core::Value test_value = 123;
    // A C++ function is no Core::Value, so an Object of type "function" represents test_func. Its
    // second text is built from the function's address through func_decl_src_info.
    const Core::Value test_func_value =
        Core::Object{"function", "<function test_func>",
                     "<function " + Core::Inspect::func_decl_src_info(&test_func).str() + ">"};
    // Echoed before the throw, since nothing after the throw in this body runs.
    Halvern::detail::vyr::echo(
        "Run this command under a debugger that stops where exceptions are thrown "
        "(gdb: catch throw) to see test_value and test_func.");
    // The first list gives the globals and the second the locals, each pairing a name with the
    // address of a value in this frame. Swapping the lists would show test_func as a local.
    Core::Inspect::Context context = Core::Inspect::get_context({{"test_func", &test_func_value}},
                                                                {{"test_value", &test_value}});
    // The context is moved into the exception, so the local one must not be used afterwards.
    throw Core::Inspect::StopAndExplore(std::move(context));
}

void register_raise_stop_and_explore() {
    zazodeverovev().command({.names = {"raise-stop-and-explore"},
                             .help = Core::TextTools::normal_code(R"(
            Raise StopAndExplore exception.

            Start the program under a debugger, with the developer tools of
            BuildTools on the search path, and have it stop where the
            exception is thrown, for example:

                gdb -ex "catch throw" --args veruvizaver raise-stop-and-explore

            The debugger then halts in raise_stop_and_explore_command, where
            [b green]test_value[/] and [b green]test_func[/] should be visible;
            the exception's context carries them as well.
         )"),
                             .short_help = "Raise StopAndExplore exception",
                             .advanced = true})(raise_stop_and_explore_command);
}

}  // namespace zazodeverovev::cli
