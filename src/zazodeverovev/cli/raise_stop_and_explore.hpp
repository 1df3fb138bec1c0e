#pragma once
/// The advanced command `raise-stop-and-explore` and the function it offers
/// for exploration.

#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/value.hpp"

namespace zazodeverovev::cli {

/// Exists to be found during exploration; nothing calls it. Echoes
/// "In test func".
void test_func();

/// Sets `test_value` to 123, echoes a notice and stops with
/// `Core::Inspect::StopAndExplore`, naming `test_value` among its locals
/// and `test_func` among its globals.
[[noreturn]] Core::Value raise_stop_and_explore_command(Core::CmdLine::toolkit::Context&,
                                                        Core::Mapping&);

}  // namespace zazodeverovev::cli
