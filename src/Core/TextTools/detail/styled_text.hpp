#pragma once
/// Text with a style for every byte, in two layers: highlighting below,
/// markup above. Tabs are expanded and lines wrapped on this form before it
/// is written out as runs of styled text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/TextTools/style.hpp"

namespace Core::TextTools::detail {

/// The highlighting kinds, each shown in the named style "repr.<kind>".
enum class Highlight : uint8_t {
    None,
    Str,
    Number,
    BoolTrue,
    BoolFalse,
    NoneValue,
    Brace,
    Call,
    AttribName,
    AttribEqual,
    Ellipsis,
    Url,
};

/// The style name of a highlighting kind ("repr.number").
std::string_view highlight_style_name(Highlight h) noexcept;

class StyledText {
  public:
    /// Appends text in a markup style (an index of `add_markup_style`, 0
    /// being the null style) without highlighting.
    void append(std::string_view text, uint32_t markup_style = 0,
                Highlight highlight = Highlight::None);
    void append(const StyledText& other);
    /// Registers a markup style and returns its index.
    uint32_t add_markup_style(Style style);

    const std::string& text() const noexcept { return text_; }
    /// Sets the highlighting of the bytes [begin, end).
    void set_highlight(size_t begin, size_t end, Highlight highlight);

    /// Replaces each tab by spaces up to the next multiple of `tab_size`
    /// columns (a size of 0 or less removes tabs).
    void expand_tabs(int tab_size);
    /// Breaks lines wider than `width` cells at spaces (long words are
    /// folded); the spaces at a break are dropped.
    void wrap(int64_t width);

    /// Writes the text: each run of one style as `Style::render` with
    /// `base` below highlighting and markup; line breaks are written bare.
    std::string render(const Style& base, const StyleResolver& resolver) const;

  private:
    struct Cell {
        uint32_t markup = 0;
        Highlight highlight = Highlight::None;
        bool operator==(const Cell&) const = default;
    };
    std::string text_;
    std::vector<Cell> cells_;  // one per byte of text_
    std::vector<Style> markup_styles_{Style()};
};

/// The number of terminal cells that `s` takes; escape sequences take none.
int64_t cell_length(std::string_view s);

/// The length of the terminal escape sequence at `s[i]` (an ESC): CSI, OSC
/// up to its terminator, or ESC and one character.
size_t escape_length(std::string_view s, size_t i) noexcept;

}  // namespace Core::TextTools::detail
