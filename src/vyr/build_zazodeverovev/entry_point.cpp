// The program's entry: runs the command line and ends with its exit code.
#include "zazodeverovev/cli/main.hpp"

int main(int argc, char** argv) { return zazodeverovev::cli::main(argc, argv); }
