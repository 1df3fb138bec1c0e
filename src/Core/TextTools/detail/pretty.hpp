#pragma once
/// The representation of a value laid out to a width: on one line when it
/// fits, else each container spread over several lines, one entry to a
/// line, indented by four spaces.

#include <cstdint>
#include <string>

#include "Core/value.hpp"

namespace Core::TextTools::detail {

/// Whether the value is shown laid out (a non-empty mapping, sequence or
/// record) rather than by its text form.
bool is_expandable(const Value& v);

/// The laid-out representation, lines joined by "\n", no final line break.
std::string pretty_repr(const Value& v, int64_t width);

}  // namespace Core::TextTools::detail
