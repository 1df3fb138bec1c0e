/*
 * Delegates to variable_table, so a global bound to null throws ValueError.
 */
#include "Core/Inspect/get_globals.hpp"

namespace Core::Inspect {

Mapping get_globals(const Variables& globals, std::span<const Value* const> exclude) {
    return detail::variable_table(globals, exclude);
}

}  // namespace Core::Inspect
