/*
 * Copies the arguments byte for byte, with an empty string for a null entry, so positions keep
 * matching `argv`.
 */
#include "Core/Platform/command_line.hpp"

namespace Core::Platform {

std::vector<std::string> utf8_arguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    return arguments;
}

}  // namespace Core::Platform
