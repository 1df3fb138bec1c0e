#pragma once
/// `get_globals`: a table of the module-wide variables that the caller names.

#include <span>

#include "Core/Inspect/context.hpp"

namespace Core::Inspect {

/// A new table of the named module-wide variables, leaving out every
/// variable bound to one of the objects in `exclude` (by identity: a
/// variable bound to an equal copy stays).
Mapping get_globals(const Variables& globals, std::span<const Value* const> exclude = {});

}  // namespace Core::Inspect
