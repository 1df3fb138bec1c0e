/*
 * Filters locals through variable_table, by the same rules as get_globals.
 */
#include "Core/Inspect/get_locals.hpp"

namespace Core::Inspect {

Mapping get_locals(const Variables& locals, std::span<const Value* const> exclude) {
    return detail::variable_table(locals, exclude);
}

}  // namespace Core::Inspect
