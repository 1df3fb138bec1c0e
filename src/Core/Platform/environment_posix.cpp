/*
 * Lists the environment by walking the null-terminated `environ` array, and looks up single names
 * through getenv.
 */
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "Core/Platform/environment.hpp"

extern char** environ;

namespace Core::Platform {

std::vector<std::pair<std::string, std::string>> environment_variables() {
    std::vector<std::pair<std::string, std::string>> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const size_t equals = text.find('=');
        // The first '=' ends the name, so "A=b=c" gives "A" and "b=c"; an entry without '=' or
        // with an empty name is skipped.
        if (equals == std::string_view::npos || equals == 0) continue;
        result.emplace_back(std::string(text.substr(0, equals)),
                            std::string(text.substr(equals + 1)));
    }
    return result;
}

std::optional<std::string> environment_variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace Core::Platform
