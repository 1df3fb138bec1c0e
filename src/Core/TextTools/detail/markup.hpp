#pragma once
/// Console markup: "[style]" opens a style, "[/]" closes the last one,
/// "[/style]" the named one; "[link=URL]" makes a hyperlink. A tag begins
/// with a lower-case letter, "#", "/" or "@"; other bracketed text is
/// literal, and a backslash before a tag makes it literal.

#include <string_view>

#include "Core/TextTools/detail/styled_text.hpp"
#include "Core/TextTools/style.hpp"

namespace Core::TextTools::detail {

/// The markup's text with the styles of its tags; fails with MarkupError
/// when a close tag matches no open style.
StyledText parse_markup(std::string_view markup, const StyleResolver& resolver);

}  // namespace Core::TextTools::detail
