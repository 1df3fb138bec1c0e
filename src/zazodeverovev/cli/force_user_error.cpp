// The advanced command `force-user-error`: fails with a user error.
#include "Core/UserError.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

namespace zazodeverovev::cli {

Core::Value force_user_error_command(Core::CmdLine::toolkit::Context&, Core::Mapping&) {
    // Both error-handler layers set up in zazodeverovev_group.cpp are given _handle_user_error, so
    // this throw exercises the path a real UserError from extract takes, without an archive or a
    // destination.
    throw Core::UserError("Test UserError");
}

void register_force_user_error() {
    zazodeverovev().command({.names = {"force-user-error"},
                             .short_help = "Raise test exception",
                             .advanced = true})(force_user_error_command);
}

}  // namespace zazodeverovev::cli
