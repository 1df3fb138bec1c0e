// The advanced command `nop`: does nothing but say so.
#include "Halvern/detail/vyr/echo.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

namespace zazodeverovev::cli {

Core::Value nop_command(Core::CmdLine::toolkit::Context&, Core::Mapping&) {
    Halvern::detail::vyr::echo("Doing nothing");
    return {};
}

void register_nop() {
    zazodeverovev().command(
        {.names = {"nop"}, .short_help = "Don't do anything", .advanced = true})(nop_command);
}

}  // namespace zazodeverovev::cli
