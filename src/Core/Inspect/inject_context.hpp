#pragma once
/// `inject_context`: hands the variables of one context to another place.

#include "Core/Inspect/context.hpp"

namespace Core::Inspect {

/// Writes every entry of `ctx.globals` into `into.globals` and every entry
/// of `ctx.locals` into `into.locals`, replacing entries of the same name.
void inject_context(const Context& ctx, Context& into);

}  // namespace Core::Inspect
