#include "Core/process_arguments.hpp"

namespace Core {

namespace {

struct CommandLine {
    std::string program;
    std::vector<std::string> arguments;
};

CommandLine& command_line() {
    static CommandLine line;
    return line;
}

}  // namespace

void set_process_arguments(int argc, const char* const* argv) {
    CommandLine& line = command_line();
    line.program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    line.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const std::string& process_program_path() { return command_line().program; }

const std::vector<std::string>& process_arguments() { return command_line().arguments; }

}  // namespace Core
