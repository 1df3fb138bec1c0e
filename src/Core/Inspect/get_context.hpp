#pragma once
/// `get_context`: the variables visible at the caller's place, as named by
/// the caller.

#include "Core/Inspect/context.hpp"

namespace Core::Inspect {

/// A `Context` with copies of the named module-wide and local variables.
Context get_context(const Variables& globals, const Variables& locals);

}  // namespace Core::Inspect
