/*
 * Builds the name-to-value table behind get_globals and get_locals, reading each object at the
 * time of the call.
 */
#include "Core/Inspect/context.hpp"

#include <algorithm>

#include "Core/error.hpp"

namespace Core::Inspect::detail {

Mapping variable_table(const Variables& variables, std::span<const Value* const> exclude) {
    Mapping table;
    for (const NamedVariable& variable : variables) {
        // Tested before the exclusion, so a null object fails the whole capture even if exclude
        // holds null.
        if (variable.object == nullptr) {
            throw ValueError("Variable '" + variable.name + "' is bound to no object");
        }
        if (std::find(exclude.begin(), exclude.end(), variable.object) != exclude.end()) continue;
        table.set(Value(variable.name), *variable.object);
    }
    return table;
}

}  // namespace Core::Inspect::detail
