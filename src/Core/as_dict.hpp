#pragma once
/// The fields of record-like values as plain mappings.

#include <optional>

#include "Core/value.hpp"

namespace Core {

/// The fields of a record-like value as a plain mapping from name to value:
/// a mapping gives a new plain mapping with its entries, a record its fields
/// in declaration order (nested records stay records). Any other value
/// gives nothing. Never fails.
std::optional<Mapping> safe_as_dict(const Value& value);

/// As `safe_as_dict`, but a value that gives nothing or an empty mapping
/// fails with ValueError "Cannot get dictionary from {value}" (its text form,
/// with confidential values hidden).
Mapping as_dict(const Value& value);

}  // namespace Core
