#pragma once
/// Command lines in the transcript: the programs a tool calls are echoed as
/// quoted command lines (green by default, the tool's own calls blue), each
/// argument styled on its own and its confidential values hidden, and
/// logged as "Calling command" records. Quiet mode silences the echo.
///
///     echo_cmdline({"copy", "a b", "c"});
///     // copy "a b" c   (each word green, the quotes outside the colour)
///     echo_cmdline({StyledArg("git", blue), "--version"}, std::nullopt);
///     echo_vyr_call({"vyr", "build"});      // in blue

#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Core/CmdLine/colored.hpp"
#include "Core/value.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "Halvern/detail/vyr/log_function.hpp"

namespace Halvern::detail::vyr {

/// The style of command lines and "set" lines.
inline const Style cmdline_style = Core::CmdLine::green;
/// The style of "pushd" and "popd" lines.
inline const Style scm_style = cmdline_style;

/// One argument of a command line together with a style. Any value that
/// `Core::Value` takes converts to an argument without a style.
class StyledArg {
  public:
    template <class T>
    requires std::is_constructible_v<Core::Value, T&&> StyledArg(T&& raw)
        : raw_(std::forward<T>(raw)) {}
    StyledArg(Core::Value raw, std::optional<Style> style)
        : raw_(std::move(raw)), style_(std::move(style)) {}

    /// The argument itself.
    const Core::Value& raw() const noexcept { return raw_; }
    const std::optional<Style>& style() const noexcept { return style_; }
    /// The argument with its confidential values hidden; its text passed
    /// through the style when there is one.
    Core::Value styled() const;

  private:
    Core::Value raw_;
    std::optional<Style> style_;
};

/// Text form: the text of `styled`.
std::string to_string(const StyledArg& arg);
/// Representation: that of the raw argument.
std::string repr(const StyledArg& arg);

/// The arguments of a command line.
using CmdLineArgs = std::vector<StyledArg>;

/// Each argument with `style` in place of its own; with an absent style the
/// arguments come back unchanged.
CmdLineArgs style_args(const CmdLineArgs& args, const std::optional<Style>& style);
/// `style_args` with `scm_style`.
CmdLineArgs style_scm_args(const CmdLineArgs& args);
/// The raw values.
std::vector<Core::Value> raw_args(const CmdLineArgs& args);
/// The styled values.
std::vector<Core::Value> styled_args(const CmdLineArgs& args);

/// Echoes a command line: every argument given `style` (absent: each keeps
/// its own), the styled values joined by the Windows quoting rules, echoed
/// without a style of its own with the settings of `options` (whose own
/// style is not used). Nothing at all in quiet mode, even with `force`.
void echo_cmdline(const CmdLineArgs& cmd_line, const std::optional<Style>& style = cmdline_style,
                  const EchoOptions& options = {});

/// `echo_cmdline` of a call of the tool itself, blue by default.
void echo_vyr_call(const std::vector<std::string>& args,
                   const std::optional<Style>& style = Core::CmdLine::blue,
                   const EchoOptions& options = {});

/// One record "Calling command\n    {command line}" through `log`, with the
/// confidential values hidden; attributed to the caller.
void log_cmd_line_call(const LogFunction& log, const CmdLineArgs& cmdline,
                       std::source_location where = std::source_location::current());

}  // namespace Halvern::detail::vyr
