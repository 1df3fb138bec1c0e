// The command `extract DEST_DIR`: installs the Tessel binaries.
#include "Core/CmdLine/parameter.hpp"
#include "Core/CmdLine/toolkit/parameter.hpp"
#include "Core/UserError.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

namespace zazodeverovev::cli {

Core::Value extract_command(Core::CmdLine::toolkit::Context&, Core::Mapping&) {
    throw Core::UserError("Installing the Tessel binaries is not available in this build yet.");
}

void register_extract() {
    zazodeverovev().command(
        {.names = {"extract"},
         .params = {std::make_shared<Core::CmdLine::toolkit::Argument>("dest_dir",
                                                                      Core::CmdLine::DIR)},
         .help = "Extract Tessel binaries to DEST_DIR",
         .short_help = "Extract Tessel binaries"})(extract_command);
}

}  // namespace zazodeverovev::cli
