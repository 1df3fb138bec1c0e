#pragma once
/// Helpers shared by the text tools: white space as the dynamic language
/// defines it and line boundaries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Core/TextTools/utf8.hpp"

namespace Core::TextTools::detail {

/// Whether the code point is white space (space, tab, line ends, the
/// Unicode spaces).
bool is_space(int32_t code_point) noexcept;

/// The length of the line break at `s[i]` ("\r\n" counts 2), or 0 when no
/// line break starts there.
size_t line_break_length(std::string_view s, size_t i) noexcept;

/// `s` with the ASCII letters in lower case; other bytes stay.
std::string ascii_lower(std::string_view s);

/// `s` with the ASCII letters in lower case; other bytes stay.
std::string ascii_lower(std::string_view s);

/// `s` without leading and trailing white space.
std::string_view strip(std::string_view s) noexcept;
/// `s` without trailing white space.
std::string_view rstrip(std::string_view s) noexcept;

}  // namespace Core::TextTools::detail
