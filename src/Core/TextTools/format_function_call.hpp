#pragma once
/// `format_function_call`: one line for a log that shows a call with its
/// named arguments, highlighted: `name(**{'a': 1, 'b': 'x'})`.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/value.hpp"

namespace Core::TextTools {

/// A named argument of a call.
using NamedArgument = std::pair<std::string, Value>;

/// `func_name` + "(**" + the arguments as a mapping rendered with
/// highlighting at 120 columns (spread over lines when wider) + ")".
std::string format_function_call(std::string_view func_name,
                                 const std::vector<NamedArgument>& arguments = {});

}  // namespace Core::TextTools
