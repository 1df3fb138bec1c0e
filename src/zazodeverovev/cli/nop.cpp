// The advanced command `nop`: does nothing but say so.
#include "Core/console_stream.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

namespace zazodeverovev::cli {

Core::Value nop_command(Core::CmdLine::toolkit::Context&, Core::Mapping&) {
    Core::stdout_stream().write_line("Doing nothing");
    return {};
}

void register_nop() {
    zazodeverovev().command(
        {.names = {"nop"}, .short_help = "Don't do anything", .advanced = true})(nop_command);
}

}  // namespace zazodeverovev::cli
