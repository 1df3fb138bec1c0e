// Windows executables carry no symbol table that the program can read
// without the debugging libraries' symbol files, so functions are named by
// their address there.
#include "Core/Inspect/function_symbol.hpp"

namespace Core::Inspect::detail {

std::optional<std::string> function_symbol(const void*) { return std::nullopt; }

}  // namespace Core::Inspect::detail
