#include <dlfcn.h>

#include "Core/Inspect/function_symbol.hpp"
#include "Core/Platform/demangle.hpp"

namespace Core::Inspect::detail {

std::optional<std::string> function_symbol(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_sname == nullptr) return std::nullopt;
    // An address inside a function resolves to the function that holds it;
    // only the function's own start names it.
    if (info.dli_saddr != address) return std::nullopt;
    return Platform::demangle(info.dli_sname);
}

}  // namespace Core::Inspect::detail
