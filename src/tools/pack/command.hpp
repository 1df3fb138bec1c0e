#pragma once
/// The command `veruvizaver-pack SOURCE OUT_DIR`: packs files into the
/// archive and manifest that `veruvizaver extract` installs.

namespace tools::pack {

/// The program name in usage lines, help and logs.
inline constexpr const char* PACK_PROG_NAME = "veruvizaver-pack";

/// Runs the packer on its command line; gives the process exit code (0, 1
/// for failures, the toolkit's code for usage failures).
int main(int argc, char** argv);

}  // namespace tools::pack
