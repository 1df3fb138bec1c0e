/*
 * Builds the two tables independently and excludes nothing, so one name may appear in both.
 */
#include "Core/Inspect/get_context.hpp"

#include "Core/Inspect/get_globals.hpp"
#include "Core/Inspect/get_locals.hpp"

namespace Core::Inspect {

Context get_context(const Variables& globals, const Variables& locals) {
    return Context{get_globals(globals), get_locals(locals)};
}

}  // namespace Core::Inspect
