#pragma once
/// Formatting with "%" placeholders: "%s", "%r", "%d", "%i", "%u", "%x",
/// "%X", "%o", "%e", "%E", "%f", "%F", "%g", "%G", "%c", "%a" and "%%", with
/// the flags "-", "+", " ", "#" and "0", a width and a precision. Named
/// placeholders "%(name)s" take their value from a mapping.
///
///     percent_format("%5.1f|%-4s|%r", {3.14159, "ab", "x"});  // "  3.1|ab  |'x'"

#include <span>
#include <string>
#include <string_view>

#include "Core/value.hpp"

namespace Core::Logging {

/// `fmt` with its placeholders replaced by `args` in order. When `args` is a
/// single non-empty mapping, named placeholders take their values from it.
/// Fails with TypeError when the arguments do not fit the placeholders
/// ("not enough arguments for format string", "not all arguments converted
/// during string formatting", "%d format: a real number is required, not
/// str") and with ValueError for a malformed format ("incomplete format",
/// "unsupported format character 'y' (0x79) at index 3").
std::string percent_format(std::string_view fmt, std::span<const Value> args);

}  // namespace Core::Logging
