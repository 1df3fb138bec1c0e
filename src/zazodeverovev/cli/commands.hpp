#pragma once
/// The program's commands. Each registers itself with the top group; `main`
/// registers them in the order nop, force-error, force-user-error,
/// raise-stop-and-explore, extract.

namespace zazodeverovev::cli {

void register_nop();
void register_force_error();
void register_force_user_error();
void register_raise_stop_and_explore();
void register_extract();

}  // namespace zazodeverovev::cli
