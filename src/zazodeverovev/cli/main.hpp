#pragma once
/// The program's entry: registers the commands and runs the top group.

namespace zazodeverovev::cli {

/// Runs the program with its command line; returns the process exit code.
int main(int argc, char** argv);

}  // namespace zazodeverovev::cli
