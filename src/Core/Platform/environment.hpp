#pragma once
/// The environment variables of the process.

#include <string>
#include <utility>
#include <vector>

namespace Core::Platform {

/// Every variable of the process's environment as name and value (UTF-8),
/// in the order the system keeps them.
std::vector<std::pair<std::string, std::string>> environment_variables();

}  // namespace Core::Platform
