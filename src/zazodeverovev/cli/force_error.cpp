// The advanced command `force-error`: fails with an internal failure.
#include "Core/error.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

namespace zazodeverovev::cli {

Core::Value force_error_command(Core::CmdLine::toolkit::Context&, Core::Mapping&) {
    throw Core::Error("Test Exception");
}

void register_force_error() {
    zazodeverovev().command({.names = {"force-error"},
                             .short_help = "Raise test exception",
                             .advanced = true})(force_error_command);
}

}  // namespace zazodeverovev::cli
