/*
 * Builds the "calling ..." debug text by pairing arguments with parameter names by position, each
 * value going through `hide_confidential` before it is formatted.
 */
#include "Core/Logging/log_func_call.hpp"

#include "Core/App/confidential_data.hpp"
#include "Core/TextTools/format_function_call.hpp"
#include "Core/error.hpp"

namespace Core::Logging::detail {

void log_function_call(const Logger& log, const std::string& func_name,
                       const std::vector<std::string>& parameters,
                       std::span<const Value> arguments) {
    // Fewer arguments than parameters are accepted, and only those passed are named. The check
    // keeps `parameters[i]` in range in the loop below.
    if (arguments.size() > parameters.size())
        throw TypeError(func_name + "() takes " + std::to_string(parameters.size()) +
                        " positional arguments but " + std::to_string(arguments.size()) +
                        " were given");
    std::vector<TextTools::NamedArgument> named;
    named.reserve(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i)
        named.emplace_back(parameters[i], App::hide_confidential(arguments[i]));
    log.debug("calling " + TextTools::format_function_call(func_name, named));
}

}  // namespace Core::Logging::detail
