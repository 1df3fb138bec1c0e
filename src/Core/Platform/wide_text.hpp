#pragma once
/// UTF-16 text of the Windows API as UTF-8 (Windows only).

#include <string>
#include <string_view>

namespace Core::Platform {

/// The UTF-8 form of `text`; unpaired surrogates become U+FFFD.
std::string utf8_from_wide(std::wstring_view text);

}  // namespace Core::Platform
