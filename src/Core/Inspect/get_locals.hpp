#pragma once
/// `get_locals`: a table of a function's own variables that it names.

#include <span>

#include "Core/Inspect/context.hpp"

namespace Core::Inspect {

/// A new table of the named variables of a function, leaving out every
/// variable bound to one of the objects in `exclude` (by identity: a
/// variable bound to an equal copy stays).
Mapping get_locals(const Variables& locals, std::span<const Value* const> exclude = {});

}  // namespace Core::Inspect
