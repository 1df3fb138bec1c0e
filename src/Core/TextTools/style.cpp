/*
 * Turns style definitions into attribute bits, colours and a link, and writes these as escape
 * sequences around a text. The resolver looks a name up in the given theme, then in the standard
 * styles, and otherwise parses the name itself as a definition. A style records which attributes
 * were given apart from which are on, so that a style laid over another can also switch an
 * attribute off. The parsers report failure with an empty optional; only the resolver turns that
 * into an unstyled result.
 */
#include "Core/TextTools/style.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace Core::TextTools {

namespace {

// The index is the SGR colour number: 30 + 1 is red text. The order must therefore stay as it is.
constexpr std::array<std::string_view, 8> COLOR_NAMES = {"black", "red",     "green", "yellow",
                                                         "blue",  "magenta", "cyan",  "white"};

struct AttributeName {
    std::string_view name;
    Style::Attribute attribute;
};

// Names are compared exactly, so the word must be in lower case before the lookup. Several names
// may lead to one attribute.
constexpr AttributeName ATTRIBUTE_NAMES[] = {
    {"bold", Style::Bold},
    {"b", Style::Bold},
    {"dim", Style::Dim},
    {"d", Style::Dim},
    {"italic", Style::Italic},
    {"i", Style::Italic},
    {"underline", Style::Underline},
    {"u", Style::Underline},
    {"blink", Style::Blink},
    {"blink2", Style::Blink2},
    {"reverse", Style::Reverse},
    {"r", Style::Reverse},
    {"conceal", Style::Conceal},
    {"c", Style::Conceal},
    {"strike", Style::Strike},
    {"s", Style::Strike},
    {"underline2", Style::Underline2},
    {"uu", Style::Underline2},
    {"frame", Style::Frame},
    {"encircle", Style::Encircle},
    {"overline", Style::Overline},
    {"o", Style::Overline},
};

// SGR parameters of the attributes, in the order of the Attribute bits.
constexpr int ATTRIBUTE_CODES[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 51, 52, 53};

std::optional<Style::Attribute> attribute_named(std::string_view word) {
    for (const auto& a : ATTRIBUTE_NAMES) {
        if (a.name == word) return a.attribute;
    }
    return std::nullopt;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // `tolower` is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The words are views into `s`, so its storage must outlive them.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        size_t start = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

std::optional<int> parse_byte(std::string_view s) {
    int v = -1;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // `from_chars` accepts no leading space, which is why spaces are trimmed first. It also stops
    // quietly at the first character it can't use, so the pointer test is what rejects "12x"; an
    // empty text fails with an error code.
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || v < 0 || v > 255) return std::nullopt;
    return v;
}

std::optional<int> hex_byte(std::string_view s) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    // "0g" parses as 0 but stops at the g, which the pointer test catches.
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

/// The text between "name(" and ")", when `text` has that form.
std::optional<std::string_view> call_arguments(std::string_view text, std::string_view name) {
    // The size test keeps the index below in range and the subtraction in the last line from
    // wrapping. For "color(7)" the arguments start at 5 + 1 and have length 8 - 5 - 2 = 1.
    if (!text.starts_with(name) || !text.ends_with(')') || text.size() < name.size() + 2 ||
        text[name.size()] != '(') {
        return std::nullopt;
    }
    return text.substr(name.size() + 1, text.size() - name.size() - 2);
}

void append_color_codes(std::string& out, const TerminalColor& c, bool background) {
    auto add = [&](const std::string& code) {
        // `out` may already hold attributes or the text colour, so the separator depends on its
        // content and not on the call.
        if (!out.empty()) out += ';';
        out += code;
    };
    switch (c.kind) {
        case TerminalColor::Kind::Default:
            add(background ? "49" : "39");
            break;
        case TerminalColor::Kind::Standard:
            // Numbers 8 to 15 are the bright colours, with a code range of their own: 1 gives 31
            // as text colour, while 9 gives 90 + 9 - 8 = 91, or 101 as background.
            add(std::to_string((c.number < 8 ? (background ? 40 : 30) + c.number
                                             : (background ? 100 : 90) + c.number - 8)));
            break;
        case TerminalColor::Kind::EightBit:
            add((background ? "48;5;" : "38;5;") + std::to_string(c.number));
            break;
        case TerminalColor::Kind::TrueColor:
            add((background ? "48;2;" : "38;2;") + std::to_string(c.red) + ";" +
                std::to_string(c.green) + ";" + std::to_string(c.blue));
            break;
    }
}

}  // namespace

std::optional<TerminalColor> parse_color(std::string_view text) {
    std::string name = lower(text);
    if (name == "default") return TerminalColor{};
    // `base` views `name`, the lowered copy, which stays unshortened for the forms tested further
    // down.
    std::string_view base = name;
    bool bright = base.starts_with("bright_");
    if (bright) base.remove_prefix(7);
    for (size_t i = 0; i < COLOR_NAMES.size(); ++i) {
        if (COLOR_NAMES[i] == base) {
            // "bright_red" has index 1 and becomes 1 + 8 = 9.
            return TerminalColor{TerminalColor::Kind::Standard,
                                 static_cast<uint8_t>(i + (bright ? 8 : 0))};
        }
    }
    // The prefix goes only with the eight names, so "bright_default" ends here.
    if (bright) return std::nullopt;
    // "#ff8000" gives 255, 128 and 0.
    if (name.size() == 7 && name[0] == '#') {
        auto r = hex_byte(std::string_view(name).substr(1, 2));
        auto g = hex_byte(std::string_view(name).substr(3, 2));
        auto b = hex_byte(std::string_view(name).substr(5, 2));
        if (!r || !g || !b) return std::nullopt;
        return TerminalColor{TerminalColor::Kind::TrueColor, 0, static_cast<uint8_t>(*r),
                             static_cast<uint8_t>(*g), static_cast<uint8_t>(*b)};
    }
    if (auto args = call_arguments(name, "color")) {
        auto n = parse_byte(*args);
        if (!n) return std::nullopt;
        // The first 16 numbers are the standard colours, so "color(9)" equals "bright_red" and is
        // written as 91, not as 38;5;9.
        auto kind = *n < 16 ? TerminalColor::Kind::Standard : TerminalColor::Kind::EightBit;
        return TerminalColor{kind, static_cast<uint8_t>(*n)};
    }
    if (auto args = call_arguments(name, "rgb")) {
        std::vector<int> parts;
        size_t start = 0;
        // The bound includes the end so that an empty piece after a final comma is still parsed
        // and fails: "rgb(1,2,)" is refused. After the last piece `start` is one past the size,
        // which ends the loop.
        for (size_t comma; start <= args->size(); start = comma + 1) {
            comma = args->find(',', start);
            if (comma == std::string_view::npos) comma = args->size();
            auto v = parse_byte(args->substr(start, comma - start));
            if (!v) return std::nullopt;
            parts.push_back(*v);
        }
        if (parts.size() != 3) return std::nullopt;
        return TerminalColor{TerminalColor::Kind::TrueColor, 0, static_cast<uint8_t>(parts[0]),
                             static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2])};
    }
    return std::nullopt;
}

void Style::set(Attribute attribute, bool on) {
    // Marked for off as well as on; without it "not bold" could not override a bold style beneath.
    given_ |= attribute;
    if (on) {
        on_ |= attribute;
    } else {
        on_ &= static_cast<uint16_t>(~attribute);
    }
}

bool Style::is_null() const noexcept {
    // Tests the given bits, not the on bits: a style of only "not bold" is not null, since it
    // changes what it is laid over.
    return given_ == 0 && !color_ && !bgcolor_ && link_.empty();
}

Style Style::operator+(const Style& over) const {
    Style out = *this;
    out.given_ = given_ | over.given_;
    // Attributes that `over` gives take its state and the others keep theirs. For bold italic
    // under "not bold", 101 & ~001 leaves 100, italic alone.
    out.on_ = static_cast<uint16_t>((on_ & ~over.given_) | (over.on_ & over.given_));
    if (over.color_) out.color_ = over.color_;
    if (over.bgcolor_) out.bgcolor_ = over.bgcolor_;
    // An empty link means that none was given, so `over` can replace a link but not remove it.
    if (!over.link_.empty()) out.link_ = over.link_;
    return out;
}

std::string Style::sgr_parameters() const {
    std::string out;
    for (size_t bit = 0; bit < std::size(ATTRIBUTE_CODES); ++bit) {
        // Bit n belongs to entry n of the code table, so bold and underline, bits 0 and 3, give
        // "1;4". Attributes switched off write nothing, as each styled run starts from a reset
        // state.
        if (on_ & (1u << bit)) {
            if (!out.empty()) out += ';';
            out += std::to_string(ATTRIBUTE_CODES[bit]);
        }
    }
    if (color_) append_color_codes(out, *color_, false);
    if (bgcolor_) append_color_codes(out, *bgcolor_, true);
    return out;
}

std::string Style::render(std::string_view text) const {
    std::string parameters = sgr_parameters();
    std::string out;
    if (!link_.empty()) out += "\x1b]8;;" + link_ + "\x1b\\";
    // Without parameters the sequence would be ESC[m, which a terminal reads as a reset, so the
    // text is written bare.
    if (parameters.empty()) {
        out += text;
    } else {
        out += "\x1b[" + parameters + "m";
        out += text;
        out += "\x1b[0m";
    }
    // An OSC 8 sequence with an empty URI closes the hyperlink.
    if (!link_.empty()) out += "\x1b]8;;\x1b\\";
    return out;
}

std::optional<Style> parse_style(std::string_view definition) {
    Style style;
    // Words are cut at white space before colours are read, so a colour such as "rgb(1,2,3)" has
    // to be written without spaces. A definition without words gives a null style, not a failure.
    std::vector<std::string_view> words = split_words(definition);
    for (size_t i = 0; i < words.size(); ++i) {
        std::string word = lower(words[i]);
        bool has_next = i + 1 < words.size();
        // Skipped, not a reset: what earlier words have set remains.
        if (word == "none") continue;
        if (word == "not") {
            if (!has_next) return std::nullopt;
            // The increment consumes the following word, so the loop does not read it again as a
            // word of its own.
            auto attribute = attribute_named(lower(words[++i]));
            if (!attribute) return std::nullopt;
            style.set(*attribute, false);
        } else if (word == "on") {
            if (!has_next) return std::nullopt;
            auto color = parse_color(words[++i]);
            if (!color) return std::nullopt;
            style.set_bgcolor(*color);
        } else if (word == "link") {
            if (!has_next) return std::nullopt;
            // Taken from the original words, not the lowered one, because a URI can depend on
            // case.
            style.set_link(std::string(words[++i]));
        } else if (auto attribute = attribute_named(word)) {
            style.set(*attribute);
        } else if (auto color = parse_color(word)) {
            style.set_color(*color);
        } else {
            return std::nullopt;
        }
    }
    return style;
}

const Theme& standard_styles() {
    // Built once, on the first call, and kept until the program ends, so references and pointers
    // into it stay valid.
    static const Theme styles = {
        {"none", "none"},
        {"reset",
         "default on default not bold not dim not italic not underline not blink "
         "not reverse not strike"},
        {"bold", "bold"},
        {"dim", "dim"},
        {"italic", "italic"},
        {"underline", "underline"},
        {"reverse", "reverse"},
        {"strike", "strike"},
        {"blink", "blink"},
        {"strong", "bold"},
        {"emphasize", "italic"},
        {"code", "reverse bold"},
        // Highlighting of representations and literals.
        {"repr.attrib_equal", "bold red"},
        {"repr.attrib_name", "not italic yellow"},
        {"repr.attrib_value", "magenta"},
        {"repr.bool_false", "italic bright_red"},
        {"repr.bool_true", "italic bright_green"},
        {"repr.brace", "bold"},
        {"repr.call", "bold magenta"},
        {"repr.comma", "bold"},
        {"repr.ellipsis", "yellow"},
        {"repr.error", "bold red"},
        {"repr.filename", "bright_magenta"},
        {"repr.none", "italic magenta"},
        {"repr.number", "bold not italic cyan"},
        {"repr.path", "magenta"},
        {"repr.str", "not bold not italic green"},
        {"repr.tag_end", "bold"},
        {"repr.tag_name", "bold bright_magenta"},
        {"repr.tag_start", "bold"},
        {"repr.url", "underline not italic not bold bright_blue"},
        // JSON.
        {"json.brace", "bold"},
        {"json.bool_false", "italic bright_red"},
        {"json.bool_true", "italic bright_green"},
        {"json.key", "bold blue"},
        {"json.null", "italic magenta"},
        {"json.number", "bold not italic cyan"},
        {"json.str", "not bold not italic green"},
        // Logging.
        {"log.level", ""},
        {"log.message", ""},
        {"log.path", "dim"},
        {"log.time", "dim cyan"},
        {"logging.keyword", "bold yellow"},
        {"logging.level.critical", "bold reverse red"},
        {"logging.level.debug", "green"},
        {"logging.level.error", "bold red"},
        {"logging.level.info", "blue"},
        {"logging.level.notset", "dim"},
        {"logging.level.warning", "red"},
        // Progress displays.
        {"bar.back", "bright_black"},
        {"bar.complete", "magenta"},
        {"bar.finished", "green"},
        {"bar.pulse", "magenta"},
        {"progress.data.speed", "red"},
        {"progress.description", ""},
        {"progress.download", "green"},
        {"progress.elapsed", "yellow"},
        {"progress.filesize", "green"},
        {"progress.filesize.total", "green"},
        {"progress.percentage", "magenta"},
        {"progress.remaining", "cyan"},
        {"progress.spinner", "green"},
        {"status.spinner", "green"},
        // Prompts, rules and tables.
        {"prompt", ""},
        {"prompt.choices", "bold magenta"},
        {"prompt.default", "bold cyan"},
        {"prompt.invalid", "red"},
        {"rule.line", "bright_green"},
        {"rule.text", ""},
        {"table.caption", "italic dim"},
        {"table.footer", "bold"},
        {"table.header", "bold"},
        {"table.title", "italic"},
    };
    return styles;
}

Style StyleResolver::resolve(std::string_view name) const {
    const std::string* definition = nullptr;
    if (theme_ != nullptr) {
        // A theme entry replaces the standard one of the same name as a whole; the two are not
        // combined.
        if (auto it = theme_->find(name); it != theme_->end()) definition = &it->second;
    }
    if (definition == nullptr) {
        const Theme& standard = standard_styles();
        if (auto it = standard.find(name); it != standard.end()) definition = &it->second;
    }
    // The lookup goes one level deep: "code" leads to "reverse bold", whose words are then
    // attributes and colours, not style names. A text such as "bold red" is found in neither table
    // and is parsed directly.
    std::optional<Style> style = parse_style(definition ? std::string_view(*definition) : name);
    // One unknown word makes the whole definition fail, so the valid words beside it have no
    // effect either.
    return style ? *style : Style();
}

}  // namespace Core::TextTools
