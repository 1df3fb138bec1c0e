#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>
#include <stdlib.h>

#include <cstring>

#include "Core/Platform/command_line.hpp"
#include "Core/Platform/wide_text.hpp"

namespace Core::Platform {

namespace {

/// Whether `argv` holds the texts of the C runtime's own argument vector: the
/// start-up code of mingw-w64 hands `main` a copy of it, not the vector itself.
bool is_process_argument_vector(int argc, const char* const* argv) {
    if (argv == nullptr || __argv == nullptr || argc != __argc) return false;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] == nullptr || __argv[i] == nullptr || std::strcmp(argv[i], __argv[i]) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> utf8_arguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    if (is_process_argument_vector(argc, argv)) {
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
