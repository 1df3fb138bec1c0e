/*
 * Asks Windows for the running program's path, growing the buffer until it fits; empty on failure.
 */
#include <windows.h>

#include <string>

#include "Core/resources.hpp"

namespace Core::resources::detail {

std::filesystem::path running_executable() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A path that was cut off gives n equal to the buffer size, so only a smaller n is
        // complete.
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace Core::resources::detail
