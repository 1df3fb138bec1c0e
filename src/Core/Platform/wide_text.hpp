#pragma once
/// UTF-8 text to and from the UTF-16 text of the Windows API (used by the
/// Windows platform files only).

#include <string>
#include <string_view>

namespace Core::Platform {

/// The UTF-16 form of UTF-8 text; invalid sequences become U+FFFD.
std::wstring to_wide(std::string_view text);

/// The UTF-8 form of UTF-16 text; unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view text);

}  // namespace Core::Platform
