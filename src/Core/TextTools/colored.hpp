#pragma once
/// Colour functions: text wrapped in an ANSI SGR sequence and the reset.
///
///     red("x");        // "\x1b[31;1mx\x1b[0m"
///     dark_gray(42);   // "\x1b[30;1m42\x1b[0m"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "Core/TextTools/text_form.hpp"

namespace Core::TextTools {

/// The terminal colours with their SGR parameters; the bright ones are the
/// plain colour made bold.
enum class Color {
    Bold,
    Black,
    Red,
    DarkRed,
    Green,
    DarkGreen,
    Yellow,
    DarkYellow,
    Blue,
    DarkBlue,
    Magenta,
    DarkMagenta,
    Cyan,
    DarkCyan,
    White,
    Gray,
    DarkGray,
};

/// Every member, in declaration order.
const std::array<Color, 17>& all_colors() noexcept;
/// The member's SGR parameters (Red: 31, 1).
std::span<const int> sgr_parameters(Color color) noexcept;
/// The member's name as "Color.Red".
std::string_view color_name(Color color) noexcept;

/// ESC "[" + the member's parameters joined by ";" + "m" + `s` + ESC "[0m".
std::string colored(Color color, std::string_view s);

/// Same for any item with a text form.
template <class T>
requires(!std::is_convertible_v<const T&, std::string_view>) std::string
    colored(Color color, const T& s) {
    return colored(color, std::string_view(text_form(s)));
}

/// `colored` with its colour bound; a function object, so it can be passed
/// wherever a style function is expected.
struct ColorFunction {
    Color color;
    template <class T>
    std::string operator()(const T& s) const {
        return colored(color, s);
    }
};

inline constexpr ColorFunction bold{Color::Bold};
inline constexpr ColorFunction black{Color::Black};
inline constexpr ColorFunction red{Color::Red};
inline constexpr ColorFunction dark_red{Color::DarkRed};
inline constexpr ColorFunction green{Color::Green};
inline constexpr ColorFunction dark_green{Color::DarkGreen};
inline constexpr ColorFunction yellow{Color::Yellow};
inline constexpr ColorFunction dark_yellow{Color::DarkYellow};
inline constexpr ColorFunction blue{Color::Blue};
inline constexpr ColorFunction dark_blue{Color::DarkBlue};
inline constexpr ColorFunction magenta{Color::Magenta};
inline constexpr ColorFunction dark_magenta{Color::DarkMagenta};
inline constexpr ColorFunction cyan{Color::Cyan};
inline constexpr ColorFunction dark_cyan{Color::DarkCyan};
inline constexpr ColorFunction white{Color::White};
inline constexpr ColorFunction gray{Color::Gray};
inline constexpr ColorFunction dark_gray{Color::DarkGray};

/// Writes one line per member to standard output: "Color.<Name>" in that
/// member's colour.
void display_all_colors();

}  // namespace Core::TextTools
