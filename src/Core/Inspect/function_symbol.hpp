#pragma once
// The platform half of `func_decl_src_info`: the readable name of the
// function symbol at an address. function_symbol_posix.cpp and
// function_symbol_win32.cpp each define it.

#include <optional>
#include <string>

namespace Core::Inspect::detail {

/// The demangled name of the symbol that starts at `address`; absent when
/// the platform does not know it (on POSIX systems, a function that is
/// neither exported nor in the program file's symbol table).
std::optional<std::string> function_symbol(const void* address);

}  // namespace Core::Inspect::detail
