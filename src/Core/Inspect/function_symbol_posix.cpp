#include <dlfcn.h>

#include <cstdint>

#include "Core/Inspect/function_symbol.hpp"
#include "Core/Platform/demangle.hpp"
#include "Core/Platform/stack_frames.hpp"

namespace Core::Inspect::detail {

std::optional<std::string> function_symbol(const void* address) {
    // An address inside a function resolves to the function that holds it;
    // only the function's own start names it.
    Dl_info info{};
    if (::dladdr(address, &info) != 0 && info.dli_sname != nullptr && info.dli_saddr == address)
        return Platform::demangle(info.dli_sname);
    // Functions that are not exported (all of them in a statically linked
    // program) are named by the program's own symbol table.
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    auto symbol = Platform::symbol_from_program_tables(at, {});
    if (!symbol || symbol->start != at) return std::nullopt;
    return std::move(symbol->name);
}

}  // namespace Core::Inspect::detail
