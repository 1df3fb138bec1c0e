#pragma once
/// Highlighting of literals in text: quoted strings, numbers, True, False,
/// None, braces, calls ("name("), attribute names ("name="), ellipses and
/// URLs, each marked with its highlighting kind.

#include "Core/TextTools/detail/styled_text.hpp"

namespace Core::TextTools::detail {

/// Marks the literals of the whole text; escape sequences are skipped.
void highlight_repr(StyledText& text);

}  // namespace Core::TextTools::detail
