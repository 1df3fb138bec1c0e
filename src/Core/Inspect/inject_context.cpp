/*
 * Merges one context into another, table by table; names found only in the target stay.
 */
#include "Core/Inspect/inject_context.hpp"

namespace Core::Inspect {

void inject_context(const Context& ctx, Context& into) {
    for (const auto& [name, value] : ctx.globals) into.globals.set(name, value);
    for (const auto& [name, value] : ctx.locals) into.locals.set(name, value);
}

}  // namespace Core::Inspect
