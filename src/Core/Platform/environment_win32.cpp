#include <windows.h>

#include <string_view>

#include "Core/Platform/environment.hpp"
#include "Core/Platform/wide_text.hpp"

namespace Core::Platform {

std::vector<std::pair<std::string, std::string>> environment_variables() {
    std::vector<std::pair<std::string, std::string>> result;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return result;
    // Entries whose name starts with "=" are the command processor's own
    // (current directories of drives); they are not variables.
    for (const wchar_t* entry = block; *entry != L'\0';) {
        const std::wstring_view text(entry);
        const size_t equals = text.find(L'=', 1);
        if (equals != std::wstring_view::npos && text[0] != L'=') {
            result.emplace_back(to_utf8(text.substr(0, equals)), to_utf8(text.substr(equals + 1)));
        }
        entry += text.size() + 1;
    }
    FreeEnvironmentStringsW(block);
    return result;
}

}  // namespace Core::Platform
