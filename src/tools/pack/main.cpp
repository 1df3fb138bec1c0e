// The packer's entry: runs the command line and ends with its exit code.
#include "tools/pack/command.hpp"

int main(int argc, char** argv) { return tools::pack::main(argc, argv); }
