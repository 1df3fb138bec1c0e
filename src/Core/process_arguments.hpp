#pragma once
/// The process's command line as it was started, recorded once by `main`.

#include <string>
#include <vector>

namespace Core {

/// Records the command line (the program path first).
void set_process_arguments(int argc, const char* const* argv);
/// The program path as started (argument zero); empty when not recorded.
const std::string& process_program_path();
/// The arguments after the program path.
const std::vector<std::string>& process_arguments();

}  // namespace Core
