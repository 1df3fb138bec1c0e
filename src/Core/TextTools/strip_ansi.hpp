#pragma once
/// `strip_ansi`: text without terminal escape sequences.
///
///     strip_ansi("\x1b[31;1mERROR\x1b[0m");  // "ERROR"

#include <string>
#include <string_view>

namespace Core::TextTools {

/// Removes ESC followed by one of the bytes 0x40-0x5A, 0x5C-0x5F, and CSI
/// sequences (ESC [, parameter bytes, intermediate bytes, final byte).
/// Hyperlinks are not treated specially: their parameters and URI remain.
std::string _strip_ansi(std::string_view s);

/// Removes hyperlinks (keeping their text), then all escape sequences.
std::string strip_ansi(std::string_view s);

}  // namespace Core::TextTools
