#pragma once
// Values shown by their representation in test failure messages.

#include <ostream>

#include "Core/value.hpp"

namespace Core {

inline void PrintTo(const Value& value, std::ostream* os) { *os << repr(value); }

}  // namespace Core
