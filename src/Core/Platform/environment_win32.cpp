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

// The system's environment, not the C runtime's copy: that one cannot hold an
// empty value and keeps its text in the ANSI code page.
std::optional<std::string> environment_variable(std::string_view name) {
    const std::wstring wide_name = to_wide(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return to_utf8(value);
        }
        value.resize(length);  // the size needed, with the terminating zero
    }
}

}  // namespace Core::Platform
