#pragma once
/// `strip_osc`: terminal hyperlinks (OSC 8) replaced by their link text.

#include <string>
#include <string_view>

namespace Core::TextTools {

/// Replaces each ESC ]8;params;URI ST text ESC ]8;params; ST (ST being BEL or
/// ESC \) by its text; parts never span a line break.
std::string strip_osc(std::string_view s);

}  // namespace Core::TextTools
