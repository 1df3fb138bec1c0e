/*
 * Puts the arguments in a mapping, has `rich_format` render it with highlighting, and sets the
 * result between the function's name with "(**" and a closing parenthesis.
 */
#include "Core/TextTools/format_function_call.hpp"

#include "Core/TextTools/detail/unicode.hpp"
#include "Core/TextTools/rich_format.hpp"

namespace Core::TextTools {

std::string format_function_call(std::string_view func_name,
                                 const std::vector<NamedArgument>& arguments) {
    // Without arguments the braces stay plain: there is nothing to highlight.
    if (arguments.empty()) return std::string(func_name) + "(**{})";
    Mapping mapping;
    for (const auto& [name, value] : arguments) mapping.set(name, value);
    std::string rendered =
        rich_format(Value(std::move(mapping)), {.width = 120, .highlight = true});
    // White space at the end of the rendering is cut so that ")" follows directly.
    return std::string(func_name) + "(**" + std::string(detail::rstrip(rendered)) + ")";
}

}  // namespace Core::TextTools
