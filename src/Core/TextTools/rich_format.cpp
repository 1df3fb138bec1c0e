#include "Core/TextTools/rich_format.hpp"

#include "Core/TextTools/detail/highlighter.hpp"
#include "Core/TextTools/detail/markup.hpp"
#include "Core/TextTools/detail/pretty.hpp"
#include "Core/TextTools/detail/styled_text.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/TextTools/style.hpp"

namespace Core::TextTools {

namespace {

int64_t effective_width(const RichFormatOptions& options) {
    return options.width && *options.width > 0 ? *options.width : UNLIMITED_WIDTH;
}

/// Highlights, expands tabs, wraps when asked and writes the text.
std::string finish(detail::StyledText& text, const RichFormatOptions& options,
                   const StyleResolver& resolver, bool wrap) {
    if (options.highlight) detail::highlight_repr(text);
    text.expand_tabs(options.tab_size);
    if (wrap) text.wrap(effective_width(options));
    std::string out = text.render(resolver.resolve(options.style), resolver);
    // A rendering that is not for a terminal, or without colour, is plain.
    if (options.no_color.value_or(false) || !options.force_terminal) out = strip_ansi(out);
    return out;
}

StyleResolver resolver_for(const RichFormatOptions& options) {
    return StyleResolver(options.theme ? &*options.theme : nullptr);
}

}  // namespace

std::string rich_format(std::string_view markup, const RichFormatOptions& options) {
    StyleResolver resolver = resolver_for(options);
    detail::StyledText text = detail::parse_markup(markup, resolver);
    return finish(text, options, resolver, true);
}

std::string rich_format(const std::string& markup, const RichFormatOptions& options) {
    return rich_format(std::string_view(markup), options);
}

std::string rich_format(const char* markup, const RichFormatOptions& options) {
    return rich_format(std::string_view(markup), options);
}

std::string rich_format(const Value& msg, const RichFormatOptions& options) {
    if (msg.is_text()) return rich_format(std::string_view(msg.as_text()), options);
    StyleResolver resolver = resolver_for(options);
    detail::StyledText text;
    // A laid-out value keeps its lines, one entry to a line, even when an
    // entry is wider than the width; a text form is wrapped like markup.
    bool expandable = detail::is_expandable(msg);
    if (expandable) {
        text.append(detail::pretty_repr(msg, effective_width(options)));
    } else {
        text.append(to_string(msg));
    }
    return finish(text, options, resolver, !expandable);
}

}  // namespace Core::TextTools
