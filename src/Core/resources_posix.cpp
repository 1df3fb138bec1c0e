/*
 * Finds the running program's path by reading the /proc/self/exe link; the path is empty when that
 * fails.
 */
#include <system_error>

#include "Core/resources.hpp"

namespace Core::resources::detail {

std::filesystem::path running_executable() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

}  // namespace Core::resources::detail
