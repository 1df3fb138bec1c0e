#pragma once
/// Readable C++ type and function names from their mangled form.

#include <string>

namespace Core::Platform {

/// The readable form of a mangled name; the name itself when it cannot be
/// demangled.
std::string demangle(const char* mangled);

}  // namespace Core::Platform
