/*
 * Produces help output that carries console markup and turns it into styled text. Layout stays
 * with the base formatter, which is given a measuring function that ignores tags; getvalue then
 * renders the whole buffer at the end. While the usage line is written a scope style is set, and
 * write renders each piece at once and wraps it in that style. The installer replaces the factory
 * from which contexts take their formatters.
 */
#include "Core/CmdLine/rich_help_formatter.hpp"

#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/TextTools/rich_format.hpp"

namespace Core::CmdLine {

namespace {

std::string render(std::string_view text, const std::optional<Theme>& theme) {
    TextTools::RichFormatOptions options;
    if (theme) options.theme = *theme;
    return TextTools::rich_format(std::string(text), options);
}

// Columns of text whose markup tags will be rendered away: a tag is "["
// followed by a lower-case letter, "#", "/" or "@", up to "]", unless the
// bracket is escaped.
size_t markup_len(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '[') {
            // An escaped bracket shows as one column, so the backslash is dropped: \[b] measures
            // 3.
            plain += '[';
            ++i;
            continue;
        }
        if (c == '[' && i + 1 < text.size()) {
            char next = text[i + 1];
            size_t close = text.find(']', i);
            if (close != std::string_view::npos &&
                ((next >= 'a' && next <= 'z') || next == '#' || next == '/' || next == '@')) {
                // Moves to the closing bracket and lets the loop step past it, so [b]hi[/]
                // measures 2.
                i = close;
                continue;
            }
        }
        plain += c;
    }
    return toolkit::term_len(plain);
}

}  // namespace

RichHelpFormatter::RichHelpFormatter(std::optional<Theme> theme, int indent_increment,
                                     std::optional<int> width, std::optional<int> max_width)
    : toolkit::HelpFormatter(indent_increment, width, max_width), theme_(std::move(theme)) {}

void RichHelpFormatter::write(std::string_view text) {
    if (!scope_style_) {
        toolkit::HelpFormatter::write(text);
        return;
    }
    toolkit::HelpFormatter::write("[" + *scope_style_ + "]" + render(text, theme_) + "[/]");
}

void RichHelpFormatter::write_dl(const toolkit::DefinitionRows& rows, int, int col_spacing) {
    // Multiplies before dividing to keep the integer result exact: a width of 80 gives 30 columns.
    toolkit::HelpFormatter::write_dl(rows, width() * 3 / 8, col_spacing);
}

void RichHelpFormatter::write_heading(std::string_view heading) {
    toolkit::HelpFormatter::write_heading(heading);
    toolkit::HelpFormatter::write("\n");
}

void RichHelpFormatter::write_usage(std::string_view prog, std::string_view args,
                                    std::string_view) {
    // Puts the earlier style back on every way out, also when the base class throws; otherwise
    // later writes would still be wrapped in the usage style.
    struct Scope {
        std::optional<std::string>& style;
        std::optional<std::string> saved;
        ~Scope() { style = saved; }
    } scope{scope_style_, scope_style_};
    scope_style_ = "cmdline";
    toolkit::HelpFormatter::write_usage(prog, args, "[default]Usage: [cmdline]");
}

size_t (*RichHelpFormatter::measure() const)(std::string_view) { return &markup_len; }

std::string RichHelpFormatter::getvalue() { return render(buffer_, theme_); }

void install_rich_help_formatter(std::optional<Theme> theme) {
    toolkit::Context::set_formatter_factory(
        [theme](std::optional<int> width, std::optional<int> max_width) {
            // The theme is captured by copy, so the factory does not depend on the caller's
            // object.
            return std::make_unique<RichHelpFormatter>(theme, 2, width, max_width);
        });
}

}  // namespace Core::CmdLine
