#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>
#include <stdlib.h>

#include "Core/Platform/command_line.hpp"
#include "Core/Platform/wide_text.hpp"

namespace Core::Platform {

std::vector<std::string> utf8_arguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    if (argv == __argv) {
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        if (wide != nullptr) {
            for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(wide[i]));
            LocalFree(wide);
            return arguments;
        }
    }
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    return arguments;
}

}  // namespace Core::Platform
