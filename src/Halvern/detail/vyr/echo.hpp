#pragma once
/// `echo`: the messages with which the program reports its work on standard
/// output. The values are joined into one text, confidential values hidden,
/// the text cut into lines, tabs expanded, the current indentation put in
/// front of each new line and each line enclosed in a style (bold unless
/// the caller says otherwise), every chunk written at once. Quiet mode
/// silences it unless a call forces its output. Lines are never wrapped.
///
///     echo("Doing nothing");
///     echo("Found", count, "files", EchoOptions{.style = Core::CmdLine::green});
///     echo("Enter a name: ", EchoOptions{.end = "", .force = true});
///     echo_output(Core::Value(output));   // one step deeper, unstyled

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Core/CmdLine/colored.hpp"
#include "Core/TextTools/text_form.hpp"
#include "Core/value.hpp"
#include "Halvern/detail/vyr/echo_state.hpp"

namespace Halvern::detail::vyr {

/// A style: text in, styled text out. The colour functions are styles.
using Style = std::function<std::string(std::string_view)>;

/// The style of `echo` when the caller gives none.
inline const Style default_style = Core::CmdLine::bold;
/// The style that leaves text as it is.
inline const Style no_style{};

/// Values to be echoed one after the other.
using OutputLines = std::vector<Core::Value>;

/// The settings of one echo.
struct EchoOptions {
    /// Between neighbouring values; absent: one space.
    std::optional<std::string> sep{};
    /// After the last value; absent: a line feed.
    std::optional<std::string> end{};
    /// Write even in quiet mode.
    bool force = false;
    /// Absent: the function's default (`default_style` for `echo`, none for
    /// `echo_output`); `no_style` for no styling.
    std::optional<Style> style{};
    /// Empty: `get_thread_local_echo_state`.
    GetEchoStateFunction get_echo_state{};
};

namespace detail {

/// Echoes the values with the settings; `fallback_style` stands for an
/// absent style.
void echo_values(const std::vector<Core::Value>& values, const EchoOptions& options,
                 const Style& fallback_style);

template <class T>
void add_echo_argument(std::vector<Core::Value>& values, EchoOptions& options, T&& arg) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, EchoOptions>) {
        options = std::forward<T>(arg);
    } else if constexpr (std::is_constructible_v<Core::Value, T> && !std::is_same_v<U, char>) {
        values.emplace_back(std::forward<T>(arg));
    } else {
        values.emplace_back(Core::TextTools::text_form(arg));
    }
}

}  // namespace detail

/// Echoes the text forms of `args` joined by `sep` and followed by `end`.
/// An `EchoOptions` among the arguments gives the settings.
template <class... Args>
void echo(Args&&... args) {
    std::vector<Core::Value> values;
    values.reserve(sizeof...(Args));
    EchoOptions options;
    (detail::add_echo_argument(values, options, std::forward<Args>(args)), ...);
    detail::echo_values(values, options, default_style);
}

/// Echoes `output` one indentation step deeper; unstyled unless a style is
/// given.
void echo_output(const Core::Value& output, const EchoOptions& options = {});

/// `echo_output` for each element in order, each as its own message (an
/// element that ends with a line feed thus gives an extra empty line).
void echo_output_lines(const OutputLines& lines, const EchoOptions& options = {});

/// Writes one line chunk through `state`: the state's prefix when a new line
/// begins, then the chunk in `style` (an empty style leaves it plain; a
/// final line feed stays outside the style).
void _echo_line_chunk(std::string_view chunk, const Style& style, EchoState& state);

/// The line with the tabs of its content expanded to stops every 4
/// characters (escape sequences count too); its trailing white space, line
/// end included, is kept unchanged.
std::string expand_tabs(std::string_view line);

}  // namespace Halvern::detail::vyr
