#pragma once
/// The environment options of standard output, read once for the whole
/// process under the names that the program gives (`set_env_option_names`):
/// one declares that standard output counts as a terminal (or not), the
/// other gives that terminal's width. The prepared standard output
/// (`console_stream`) and the program's echo state both take them from
/// here, so they never disagree. Each is worked out on first need; a bad
/// value fails with a `UserError` every time it is needed. Until a program
/// names them, neither option is read.
///
///     set_env_option_names({.is_terminal = "TOOL_STDOUT_IS_TERMINAL",
///                           .width = "TOOL_STDOUT_WIDTH"});
///     bool_option(Core::Value("YES"));   // true
///     bool_option(Core::Value(" yes"));  // ValueError "Expected boolean bug got  yes"
///     env_is_stdout_terminal();          // TOOL_STDOUT_IS_TERMINAL=0: false; unset: absent

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "Core/UserError.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core {

/// Width used when the width option is unset.
inline constexpr int64_t default_stdout_terminal_width = 80;
/// The widest terminal that the width option can declare: wider values
/// are taken as this, so that no line is drawn across billions of cells.
inline constexpr int64_t max_stdout_terminal_width = 4096;

/// The program's names of the options, and where it reports a bad value.
struct EnvOptionNames {
    /// Environment variable: standard output counts as a terminal; empty:
    /// not read.
    std::string is_terminal{};
    /// Environment variable: width of that terminal in characters; empty:
    /// not read.
    std::string width{};
    /// Receives the message about a bad value before the `UserError` that
    /// carries it is raised (a program logs it); empty: not reported.
    std::function<void(const std::string& message)> report_bad_value{};
};

/// Reads the options under `names` from now on and forgets what was worked
/// out so far. A program calls it first thing, before anything is written.
void set_env_option_names(EnvOptionNames names);

/// Reads a boolean option: a bool is returned unchanged, null gives absent,
/// a text is lower-cased (not trimmed) and looked up among "1", "on", "yes",
/// "true" and "0", "no", "off", "false". Any other text fails with
/// ValueError "Expected boolean bug got {value}"; a value of another kind
/// with TypeError and the same message.
std::optional<bool> bool_option(const Value& value);

/// Reads a whole number: optional blanks around an optional sign and
/// decimal digits, which may be grouped by single underscores. Fails with
/// ValueError.
int64_t int_option(const std::string& text);

namespace detail {
/// Reports the bad value as the program asked and gives the `UserError` to
/// raise.
UserError bad_env_value(std::string_view name, std::string_view type_name,
                        const std::string& value);
}  // namespace detail

/// `ctor(value)` for the text `value` of the environment variable `name`.
/// When `ctor` fails with ValueError, the message "Bad value of {name}
/// environment variable: expected {type_name} but got {value!r}." goes to
/// the program's `report_bad_value` and the call fails with a `UserError`
/// carrying it (and not naming the failed conversion as its cause).
template <class Ctor>
auto parse_env_var(Ctor&& ctor, std::string_view type_name, std::string_view name,
                   const std::string& value) {
    try {
        return ctor(value);
    } catch (const ValueError&) {
        throw detail::bad_env_value(name, type_name, value);
    }
}

/// The terminal option as a boolean, absent when unset. When it is true
/// and the width option is unset, a warning attributed to `where` says that
/// the width of 80 is used (once: the result is kept for the process).
std::optional<bool> env_is_stdout_terminal(
    std::source_location where = std::source_location::current());

/// The width option as a number, 80 when unset, brought into the range
/// from 0 (for zero and negative values) to `max_stdout_terminal_width`.
int64_t env_stdout_columns();

namespace detail {
/// Forgets the options worked out so far, so they are read again (tests).
void reset_env_options();
}  // namespace detail

}  // namespace Core
