/*
 * Prepares the process, then declares the top group, registers its commands and runs it inside
 * Core::run_main, whose result is the exit code. The arguments are stored first because
 * run_zazodeverovev and the invocation log line read them back through Core::process_arguments.
 */
#include "zazodeverovev/cli/main.hpp"

#include "Core/process_arguments.hpp"
#include "Core/run_main.hpp"
#include "Core/user_break.hpp"
#include "Halvern/detail/vyr/env_options.hpp"
#include "Halvern/detail/vyr/show_warning.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

namespace zazodeverovev::cli {

int main(int argc, char** argv) {
    Core::set_process_arguments(argc, argv);
    Core::install_user_break_handler();
    Halvern::detail::vyr::install_env_options();
    Halvern::detail::vyr::install_show_warning();
    return Core::run_main([] {
        zazodeverovev();
        register_nop();
        register_force_error();
        register_force_user_error();
        register_raise_stop_and_explore();
        register_extract();
        run_zazodeverovev();
    });
}

}  // namespace zazodeverovev::cli
