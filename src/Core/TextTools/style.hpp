#pragma once
/// Terminal styles: attributes, foreground and background colours and a
/// hyperlink, parsed from definitions of words ("bold green on black",
/// "not italic #ff8800", "link https://x") and written as SGR sequences.
///
///     parse_style("b green")->render("x");  // "\x1b[1;32mx\x1b[0m"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Core/theme.hpp"

namespace Core::TextTools {

/// A terminal colour: the terminal's default, one of the 16 standard
/// colours, one of the 256 indexed colours, or a true colour.
struct TerminalColor {
    enum class Kind : uint8_t { Default, Standard, EightBit, TrueColor };
    Kind kind = Kind::Default;
    uint8_t number = 0;  ///< Standard (0-15) and EightBit (0-255)
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const TerminalColor&, const TerminalColor&) = default;
};

/// "default", the colour names ("red", "bright_red", ...), "#rrggbb",
/// "color(N)" or "rgb(r,g,b)"; absent when the text names no colour.
std::optional<TerminalColor> parse_color(std::string_view text);

class Style {
  public:
    /// The attributes, in the order of their SGR parameters.
    enum Attribute : uint16_t {
        Bold = 1 << 0,
        Dim = 1 << 1,
        Italic = 1 << 2,
        Underline = 1 << 3,
        Blink = 1 << 4,
        Blink2 = 1 << 5,
        Reverse = 1 << 6,
        Conceal = 1 << 7,
        Strike = 1 << 8,
        Underline2 = 1 << 9,
        Frame = 1 << 10,
        Encircle = 1 << 11,
        Overline = 1 << 12,
    };

    /// Sets an attribute on (or explicitly off).
    void set(Attribute attribute, bool on = true);
    void set_color(TerminalColor color) { color_ = color; }
    void set_bgcolor(TerminalColor color) { bgcolor_ = color; }
    void set_link(std::string url) { link_ = std::move(url); }

    /// Whether the attribute is set on.
    bool has(Attribute attribute) const noexcept { return (on_ & attribute) != 0; }
    const std::optional<TerminalColor>& color() const noexcept { return color_; }
    const std::optional<TerminalColor>& bgcolor() const noexcept { return bgcolor_; }
    const std::string& link() const noexcept { return link_; }
    /// A style that changes nothing.
    bool is_null() const noexcept;

    /// This style with `over` on top: what `over` sets wins.
    Style operator+(const Style& over) const;

    /// The SGR parameters ("1;32"), empty when the style sets none.
    std::string sgr_parameters() const;
    /// `text` in this style: the SGR sequence, the text, the reset; inside
    /// an OSC 8 hyperlink when the style has a link.
    std::string render(std::string_view text) const;

    friend bool operator==(const Style&, const Style&) = default;

  private:
    uint16_t given_ = 0;  // attributes that are set, on or off
    uint16_t on_ = 0;     // attributes that are set on
    std::optional<TerminalColor> color_;
    std::optional<TerminalColor> bgcolor_;
    std::string link_;
};

/// Parses a definition of words: attributes ("b", "bold", "i", "u",
/// "dim", "reverse", "strike", "blink", ...), "not" and an attribute, a
/// colour, "on" and a background colour, "link" and a URL; "none" and the
/// empty definition give the null style. Absent when a word is not valid.
std::optional<Style> parse_style(std::string_view definition);

/// The standard named styles ("repr.number", "bar.complete",
/// "progress.percentage", "log.time", ...) as definitions.
const Theme& standard_styles();

/// Resolves style names and definitions against a theme laid over the
/// standard named styles. An unknown name that is no valid definition
/// gives the null style.
class StyleResolver {
  public:
    explicit StyleResolver(const Theme* theme = nullptr) : theme_(theme) {}
    Style resolve(std::string_view name) const;

  private:
    const Theme* theme_;
};

}  // namespace Core::TextTools
