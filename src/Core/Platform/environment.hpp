#pragma once
/// The environment variables of the process.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Core::Platform {

/// Every variable of the process's environment as name and value (UTF-8),
/// in the order the system keeps them.
std::vector<std::pair<std::string, std::string>> environment_variables();

/// The value (UTF-8) of the variable `name`; absent when it is not set. An
/// empty value is a value.
std::optional<std::string> environment_variable(std::string_view name);

}  // namespace Core::Platform
