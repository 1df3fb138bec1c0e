// Shows the transcript a build tool on the framework writes: its own call,
// environment changes with PATH prepended, a directory scope with a command
// line and a file write, a warning naming this file, a yes/no question and
// a hidden password that ends up hidden in the echoed command line.
//   echo_prompt_demo [-q]
// -q silences the transcript; the questions still show. At the end of the
// input (Ctrl-D) a question ends the run with a message and exit code 1.
#include <cstring>
#include <string>

#include "Core/App/confidential_data.hpp"
#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/colored.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/run_main.hpp"
#include "Core/user_break.hpp"
#include "Halvern/detail/vyr/utils.hpp"

namespace vyr = Halvern::detail::vyr;
using Core::IString;

namespace {

void run_demo() {
    const auto log = Core::Logging::getLogger("demo");
    vyr::echo("Building demo project");
    auto level_one = vyr::echo_indent.scope();
    vyr::echo_vyr_call({"vyr", "build", "--release"});

    const vyr::EnvVars old_env = vyr::build_env_vars(
        Core::Mapping{{"Path", "C:\\Windows\\system32;C:\\Windows"}, {"BUILD_MODE", ""}});
    vyr::EnvVars new_env = old_env;
    new_env[IString("PATH")] = "C:\\tools\\bin;C:\\Windows\\system32;C:\\Windows";
    new_env[IString("BUILD_MODE")] = "release fast";
    vyr::echo_env_changes(new_env, old_env);
    {
        auto in_dir = vyr::echo_cwd("C:\\work\\demo project");
        auto level_two = vyr::echo_indent.scope();
        vyr::echo_cmdline({"C:\\Program Files\\Tool\\cl.exe", "/c", "src\\main file.c"});
        vyr::echo_write_file("build.cfg", "mode=release\n\ntarget=demo\n");
    }
    vyr::warn(log, "No tests found in the demo project");

    if (!vyr::ask_user("Install the build?", true)) {
        vyr::echo("Not installed");
        return;
    }
    const Core::Value password = Core::App::ConfidentialStr(
        vyr::user_input("Password for the package server", std::nullopt, true));
    vyr::echo_cmdline({"curl", "--user", Core::App::ConfidentialFormat("admin:{}", {password}),
                       "https://packages.example/upload"});
    vyr::echo("Installed", vyr::EchoOptions{.style = Core::CmdLine::green});
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-q") == 0 || std::strcmp(argv[i], "--quiet") == 0) {
            Core::CmdLine::debug_ctx.set_quiet(true);
        }
    }
    Core::install_user_break_handler();
    vyr::install_show_warning();
    return Core::run_main([] {
        Core::CmdLine::cli_main([] {
            run_demo();
            return Core::Value();
        })();
    });
}
