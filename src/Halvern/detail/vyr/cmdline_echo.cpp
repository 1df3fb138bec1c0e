/*
 * Turns a list of arguments into one quoted line and hands it to the echo or to a log function. On
 * the echo path `style_args` first settles which style each argument carries; `styled` then hides
 * and colours each value, and the quoting comes last, over texts that are already styled. Logging
 * skips the first step, so arguments keep the styles they came with.
 */
#include "Halvern/detail/vyr/cmdline_echo.hpp"

#include "Core/App/confidential_data.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/format_cmdline.hpp"

namespace Halvern::detail::vyr {

namespace {

std::string cmdline_text(const CmdLineArgs& args) {
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const Core::Value& value : styled_args(args)) texts.push_back(Core::to_string(value));
    return Core::CmdLine::format_cmdline(texts);
}

}  // namespace

// Hiding comes before styling, so the style function receives only the hidden text. Both an absent
// style and an empty function such as `no_style` return the value unstyled; calling an empty
// `std::function` would throw.
Core::Value StyledArg::styled() const {
    Core::Value hidden = Core::App::hide_confidential(raw_);
    if (!style_ || !*style_) return hidden;
    return (*style_)(Core::to_string(hidden));
}

std::string to_string(const StyledArg& arg) { return Core::to_string(arg.styled()); }

std::string repr(const StyledArg& arg) { return Core::repr(arg.raw()); }

CmdLineArgs style_args(const CmdLineArgs& args, const std::optional<Style>& style) {
    // Absent differs from empty here: `no_style` passes this test and replaces the arguments' own
    // styles, leaving them plain.
    if (!style) return args;
    CmdLineArgs result;
    result.reserve(args.size());
    for (const StyledArg& arg : args) result.emplace_back(arg.raw(), style);
    return result;
}

CmdLineArgs style_scm_args(const CmdLineArgs& args) { return style_args(args, scm_style); }

std::vector<Core::Value> raw_args(const CmdLineArgs& args) {
    std::vector<Core::Value> result;
    result.reserve(args.size());
    for (const StyledArg& arg : args) result.push_back(arg.raw());
    return result;
}

std::vector<Core::Value> styled_args(const CmdLineArgs& args) {
    std::vector<Core::Value> result;
    result.reserve(args.size());
    for (const StyledArg& arg : args) result.push_back(arg.styled());
    return result;
}

void echo_cmdline(const CmdLineArgs& cmd_line, const std::optional<Style>& style,
                  const EchoOptions& options) {
    // Tested here because `echo` would still write in quiet mode when `force` is set.
    if (Core::CmdLine::debug_ctx.quiet()) return;
    EchoOptions plain = options;
    // The words carry their styles already; an absent style would make `echo` fall back to bold
    // for the whole line.
    plain.style = no_style;
    echo(cmdline_text(style_args(cmd_line, style)), plain);
}

void echo_vyr_call(const std::vector<std::string>& args, const std::optional<Style>& style,
                   const EchoOptions& options) {
    echo_cmdline(CmdLineArgs(args.begin(), args.end()), style, options);
}

void log_cmd_line_call(const LogFunction& log, const CmdLineArgs& cmdline,
                       std::source_location where) {
    const Core::Value line = cmdline_text(cmdline);
    log("Calling command\n    %s", std::span<const Core::Value>(&line, 1), where);
}

}  // namespace Halvern::detail::vyr
