// A small tool on the framework: the command group "greeter" with the
// command `hello NAME`, which logs what it does and echoes a greeting.
//   greeter [-v] hello World
#include <memory>
#include <string>

#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/group.hpp"
#include "Core/CmdLine/toolkit/parameter.hpp"
#include "Core/CmdLine/toolkit/types.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/process_arguments.hpp"
#include "Core/run_main.hpp"
#include "Halvern/detail/vyr/echo.hpp"

namespace {

using Core::CmdLine::DeclSettings;
using Core::CmdLine::Group;
using Core::CmdLine::toolkit::Context;

// The key "name" must match the Argument declared in main, since the parsed value arrives in
// kwargs under that name. The log record and the echoed line are separate outputs.
Core::Value hello(Context&, Core::Mapping& kwargs) {
    const std::string name = Core::to_string(kwargs.at(Core::key("name")));
    Core::Logging::getLogger("greeter.hello").info("Greeting %s", name);
    Halvern::detail::vyr::echo("Hello, " + name + "!");
    return {};
}

Group& greeter() {
    // Built on the first call and shared from then on, so the command registered in main is there
    // when the same group parses the arguments.
    static Group group(DeclSettings{
        .names = {"greeter"},
        .callback = [](Context&, Core::Mapping&) { return Core::Value(); },
        .help = "Greets people, as an example of a tool on the framework.",
        .epilog = "Use 'greeter COMMAND --help' to get help for COMMAND.",
    });
    return group;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the group runs, as the lambda below reads the arguments back through
    // process_arguments().
    Core::set_process_arguments(argc, argv);
    return Core::run_main([] {
        // command() takes the declaration and returns a callable that is given the function to
        // run. This has to happen before main() on the group, or "hello" would be unknown.
        greeter().command({.names = {"hello"},
                           .params = {std::make_shared<Core::CmdLine::toolkit::Argument>(
                               "name", Core::CmdLine::toolkit::string_type())},
                           .help = "Echo a greeting to NAME",
                           .short_help = "Greet NAME"})(hello);
        // cli_main wraps the lambda and returns a callable; the trailing () runs it.
        Core::CmdLine::cli_main([] {
            return greeter().main(Core::process_arguments(),
                                  {.prog_name = "greeter", .standalone_mode = false});
        })();
    });
}
