#pragma once
/// `rich_format`: console markup, or the representation of a value, rendered
/// into text with terminal escape sequences.
///
///     rich_format("[b green]done[/]");                // "\x1b[1;32mdone\x1b[0m"
///     rich_format("[b]x[/]", {.no_color = true});     // "x"
///     rich_format(Value(Mapping{{"a", 1}}), {.highlight = true});
///
/// Markup: "[style]" opens a style up to its close tag or the end, "[/]"
/// closes the last one, "[/style]" the named one; styles nest and combine.
/// A style is a theme name or a definition of words ("bold", "b", "italic",
/// "underline", "dim", "reverse", "strike", "blink", colour names, "default",
/// "on <colour>", "#rrggbb", "color(N)"); "[link=URL]" makes an OSC 8
/// hyperlink. Only tags that begin with a lower-case letter, "#", "/" or
/// "@" are tags; a backslash before one makes it literal. Unknown styles
/// render unstyled. Each styled run is its SGR sequence, the text and ESC[0m.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Core/error.hpp"
#include "Core/theme.hpp"
#include "Core/value.hpp"

namespace Core::TextTools {

/// A close tag that matches no open style.
class MarkupError : public ValueError {
  public:
    using ValueError::ValueError;
};

/// The settings of one rendering.
struct RichFormatOptions {
    /// Escape sequences are produced although no terminal is attached; when
    /// false, the rendering (into a buffer, never a terminal) is plain text.
    bool force_terminal = true;
    /// No animated output is ever produced; kept for completeness.
    bool force_interactive = false;
    /// Style names and definitions laid over the standard named styles.
    std::optional<Theme> theme{};
    /// Width for wrapping; absent or 0 means 10000000000 columns.
    std::optional<int64_t> width{};
    /// A tab advances to the next multiple of this many columns.
    int tab_size = 4;
    /// When true, the result carries no escape sequences at all.
    std::optional<bool> no_color{};
    /// Colour literals and the parts of a value's representation by kind.
    bool highlight = false;
    /// Escape sequences are always used; kept for completeness.
    bool legacy_windows = false;
    /// The base style of all rendered text (a theme name or a definition).
    std::string style{};
};

/// The width used when none is given.
inline constexpr int64_t UNLIMITED_WIDTH = 10000000000;

/// Renders markup text; fails with MarkupError.
std::string rich_format(std::string_view markup, const RichFormatOptions& options = {});
std::string rich_format(const std::string& markup, const RichFormatOptions& options = {});
std::string rich_format(const char* markup, const RichFormatOptions& options = {});
/// Renders a value: a text as markup, a container or record as its
/// representation laid out to the width (one entry to a line when it does
/// not fit; such lines are not wrapped further), anything else as its text
/// form.
std::string rich_format(const Value& msg, const RichFormatOptions& options = {});

}  // namespace Core::TextTools
