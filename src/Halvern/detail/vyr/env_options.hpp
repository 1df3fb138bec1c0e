#pragma once
/// The environment options of standard output as the echo layer names them:
/// `VYR_STDOUT_IS_TERMINAL` declares that standard output counts as a
/// terminal (or not), and `VYR_STDOUT_WIDTH` gives that terminal's width.
/// The reading itself lives in `Core/env_options`, where the prepared
/// standard output takes the same values; each option is worked out once
/// per process, and a bad value fails with a `UserError` every time it is
/// needed.

#include <cstdint>
#include <optional>
#include <source_location>

#include "Core/env_options.hpp"

namespace Halvern::detail::vyr {

using Core::bool_option;
using Core::int_option;
using Core::parse_env_var;
using Core::IS_TERMINAL_OPTION;
using Core::TERMINAL_WIDTH_OPTION;
inline constexpr int64_t _default_stdout_terminal_width = Core::default_stdout_terminal_width;

/// `VYR_STDOUT_IS_TERMINAL` as a boolean, absent when unset; warns once,
/// naming `where`, when it is true and `VYR_STDOUT_WIDTH` is unset.
inline std::optional<bool> _env_is_stdout_terminal(
    std::source_location where = std::source_location::current()) {
    return Core::env_is_stdout_terminal(where);
}

/// `VYR_STDOUT_WIDTH` as a number, 80 when unset.
inline int64_t _env_stdout_columns() { return Core::env_stdout_columns(); }

namespace detail {
using Core::detail::reset_env_options;
}  // namespace detail

}  // namespace Halvern::detail::vyr
