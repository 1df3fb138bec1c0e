/*
 * Builds text that a terminal shows in colour by putting an SGR escape sequence before it and a
 * reset after it. Names and parameters come from one constant table, indexed by the value of the
 * Color member.
 */
#include "Core/TextTools/colored.hpp"

#include "Core/console_stream.hpp"

namespace Core::TextTools {

namespace {

// `count` says how many of the two parameters are used, so the filler 0 of a one-parameter entry
// is not sent.
struct ColorInfo {
    std::string_view name;
    std::array<int, 2> parameters;
    size_t count;
};

// The entries must stand in the order of the enum's members, since info uses the member's value as
// the index.
constexpr std::array<ColorInfo, 17> COLOR_TABLE = {{
    {"Color.Bold", {1, 0}, 1},
    {"Color.Black", {30, 0}, 1},
    {"Color.Red", {31, 1}, 2},
    {"Color.DarkRed", {31, 0}, 1},
    {"Color.Green", {32, 1}, 2},
    {"Color.DarkGreen", {32, 0}, 1},
    {"Color.Yellow", {33, 1}, 2},
    {"Color.DarkYellow", {33, 0}, 1},
    {"Color.Blue", {34, 1}, 2},
    {"Color.DarkBlue", {34, 0}, 1},
    {"Color.Magenta", {35, 1}, 2},
    {"Color.DarkMagenta", {35, 0}, 1},
    {"Color.Cyan", {36, 1}, 2},
    {"Color.DarkCyan", {36, 0}, 1},
    {"Color.White", {37, 1}, 2},
    {"Color.Gray", {37, 0}, 1},
    {"Color.DarkGray", {30, 1}, 2},
}};

const ColorInfo& info(Color color) noexcept { return COLOR_TABLE[static_cast<size_t>(color)]; }

}  // namespace

const std::array<Color, 17>& all_colors() noexcept {
    static const std::array<Color, 17> colors = [] {
        std::array<Color, 17> all{};
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<Color>(i);
        return all;
    }();
    return colors;
}

std::span<const int> sgr_parameters(Color color) noexcept {
    const ColorInfo& c = info(color);
    return {c.parameters.data(), c.count};
}

std::string_view color_name(Color color) noexcept { return info(color).name; }

std::string colored(Color color, std::string_view s) {
    std::string out = "\x1b[";
    bool first = true;
    for (int p : sgr_parameters(color)) {
        if (!first) out += ';';
        first = false;
        out += std::to_string(p);
    }
    out += 'm';
    out += s;
    // The reset ends all attributes, so coloured text placed inside other coloured text leaves the
    // rest of the outer text plain.
    out += "\x1b[0m";
    return out;
}

void display_all_colors() {
    ConsoleStream& out = stdout_stream();
    // Held until the function returns, so it spans all the lines.
    auto lock = out.lock();
    for (Color c : all_colors()) out.write_line(colored(c, color_name(c)));
}

}  // namespace Core::TextTools
