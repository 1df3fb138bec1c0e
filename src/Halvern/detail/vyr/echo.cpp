/*
 * Carries a message from values to finished line chunks. `echo_values`, which the `echo` template
 * and `echo_output` both reach, builds the whole text first, then picks the state and style and
 * writes line by line under the state's mutex. The state remembers between calls whether the next
 * chunk begins a new line, which lets a message without a line end be continued by a later one.
 */
#include "Halvern/detail/vyr/echo.hpp"

#include <mutex>

#include "Core/App/confidential_data.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/TextTools/detail/unicode.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/text_lines.hpp"

namespace Halvern::detail::vyr {
namespace {

constexpr int TAB_SIZE = 4;

std::string build_message(const std::vector<Core::Value>& values, const EchoOptions& options) {
    Core::Value hidden = Core::App::hide_confidential(Core::Value(Core::Sequence(values)));
    // The conditional yields a temporary string, a copy even when `sep` is set; binding it to the
    // reference keeps it alive until the function returns.
    const std::string& sep = options.sep ? *options.sep : std::string(" ");
    std::string message;
    bool first = true;
    for (const Core::Value& value : hidden.as_sequence()) {
        if (!first) message += sep;
        message += Core::to_string(value);
        first = false;
    }
    message += options.end ? *options.end : std::string("\n");
    return message;
}

}  // namespace

namespace detail {

void echo_values(const std::vector<Core::Value>& values, const EchoOptions& options,
                 const Style& fallback_style) {
    if (Core::CmdLine::debug_ctx.quiet() && !options.force) return;
    const std::string message = build_message(values, options);
    EchoState& state =
        options.get_echo_state ? options.get_echo_state() : get_thread_local_echo_state();
    // A style set to `no_style` counts as present and so overrides the fallback.
    const Style& style = options.style ? *options.style : fallback_style;
    // Held for the whole message, so its lines stay together among threads sharing the state;
    // `_echo_line_chunk` takes no lock itself.
    std::lock_guard guard(state.mutex());
    for (std::string_view line : split_lines(message)) {
        _echo_line_chunk(expand_tabs(line), style, state);
    }
}

}  // namespace detail

void echo_output(const Core::Value& output, const EchoOptions& options) {
    // The named guard keeps the deeper indentation in force until `echo_values` has returned.
    auto nested = echo_indent.scope();
    detail::echo_values({output}, options, no_style);
}

void echo_output_lines(const OutputLines& lines, const EchoOptions& options) {
    for (const Core::Value& line : lines) echo_output(line, options);
}

void _echo_line_chunk(std::string_view chunk, const Style& style, EchoState& state) {
    std::string line;
    if (state.indent_next_line()) line = state.prefix();
    line += chunk;
    // After "Name: " with an empty `end` the flag is false, and the next chunk follows on the same
    // line without a prefix.
    state.set_indent_next_line(chunk.ends_with('\n') || chunk.ends_with('\r'));
    if (style) {
        // Only the line feed is taken off: for "ab\r\n" the style receives "ab\r". The prefix is
        // already in `line`, so it is styled too.
        if (line.ends_with('\n')) {
            line.pop_back();
            line = style(line) + "\n";
        } else {
            line = style(line);
        }
    }
    state.print_line_chunk(line);
}

std::string expand_tabs(std::string_view line) {
    namespace tt = Core::TextTools::detail;
    // Where the trailing white space (line end included) begins.
    size_t content_end = 0;
    // For a line of white space alone `content_end` stays 0, and its tabs are copied unexpanded.
    for (size_t i = 0; i < line.size();) {
        Core::TextTools::Decoded d = Core::TextTools::decode_utf8(line, i);
        i += d.length;
        if (!tt::is_space(d.code_point)) content_end = i;
    }
    std::string out;
    out.reserve(line.size());
    size_t column = 0;
    for (size_t i = 0; i < content_end;) {
        Core::TextTools::Decoded d = Core::TextTools::decode_utf8(line, i);
        if (d.code_point == '\t') {
            // In "ab\tc" the tab is met at column 2 and gives 4 - 2 = 2 spaces; at column 4 it
            // would give 4. Columns count code points, not bytes.
            size_t spaces = TAB_SIZE - column % TAB_SIZE;
            out.append(spaces, ' ');
            column += spaces;
        } else {
            out.append(line.substr(i, d.length));
            ++column;
        }
        i += d.length;
    }
    out.append(line.substr(content_end));
    return out;
}

}  // namespace Halvern::detail::vyr
