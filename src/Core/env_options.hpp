#pragma once
/// The environment options of standard output, read once for the whole
/// process: `VYR_STDOUT_IS_TERMINAL` declares that standard output counts as
/// a terminal (or not), and `VYR_STDOUT_WIDTH` gives that terminal's width.
/// The prepared standard output (`console_stream`) and the echo state both
/// take them from here, so they never disagree. Each is worked out on first
/// need; a bad value fails with a `UserError` every time it is needed.
///
///     bool_option(Core::Value("YES"));   // true
///     bool_option(Core::Value(" yes"));  // ValueError "Expected boolean bug got  yes"
///     env_is_stdout_terminal();          // VYR_STDOUT_IS_TERMINAL=0: false; unset: absent

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "Core/UserError.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core {

/// Environment variable: standard output counts as a terminal.
inline constexpr std::string_view IS_TERMINAL_OPTION = "VYR_STDOUT_IS_TERMINAL";
/// Environment variable: width of that terminal in characters.
inline constexpr std::string_view TERMINAL_WIDTH_OPTION = "VYR_STDOUT_WIDTH";
/// Width used when `VYR_STDOUT_WIDTH` is unset.
inline constexpr int64_t default_stdout_terminal_width = 80;
/// The widest terminal that `VYR_STDOUT_WIDTH` can declare: wider values
/// are taken as this, so that no line is drawn across billions of cells.
inline constexpr int64_t max_stdout_terminal_width = 4096;
/// The logger that receives the record of a bad value (the echo layer's).
inline constexpr std::string_view ENV_OPTIONS_LOGGER = "vyr";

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
/// Logs the bad value on `ENV_OPTIONS_LOGGER` and gives the `UserError` to
/// raise.
UserError bad_env_value(std::string_view name, std::string_view type_name,
                        const std::string& value);
}  // namespace detail

/// `ctor(value)` for the text `value` of the environment variable `name`.
/// When `ctor` fails with ValueError, the message "Bad value of {name}
/// environment variable: expected {type_name} but got {value!r}." is logged
/// at error level on the logger "vyr" and the call fails with a `UserError`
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

/// `VYR_STDOUT_IS_TERMINAL` as a boolean, absent when unset. When it is true
/// and `VYR_STDOUT_WIDTH` is unset, a warning attributed to `where` says that
/// the width of 80 is used (once: the result is kept for the process).
std::optional<bool> env_is_stdout_terminal(
    std::source_location where = std::source_location::current());

/// `VYR_STDOUT_WIDTH` as a number, 80 when unset, brought into the range
/// from 0 (for zero and negative values) to `max_stdout_terminal_width`.
int64_t env_stdout_columns();

namespace detail {
/// Forgets the options worked out so far, so they are read again (tests).
void reset_env_options();
}  // namespace detail

}  // namespace Core
