/*
 * Keeps the process's command line as UTF-8 texts in one static object. The getters return
 * references into it, so recording again changes what earlier callers still hold.
 */
#include "Core/process_arguments.hpp"

#include <iterator>

#include "Core/Platform/command_line.hpp"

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
    std::vector<std::string> all = Platform::utf8_arguments(argc, argv);
    line.program = all.empty() ? "" : std::move(all.front());
    // The first element has been moved into the program path and is skipped; an empty list has
    // none to skip.
    line.arguments.assign(std::make_move_iterator(all.begin() + (all.empty() ? 0 : 1)),
                          std::make_move_iterator(all.end()));
}

const std::string& process_program_path() { return command_line().program; }

const std::vector<std::string>& process_arguments() { return command_line().arguments; }

}  // namespace Core
