/*
 * Asks the C++ ABI library for the readable name; the buffer it returns comes from `malloc`, hence
 * `std::free` as the deleter.
 */
#include "Core/Platform/demangle.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Core::Platform {

std::string demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

}  // namespace Core::Platform
