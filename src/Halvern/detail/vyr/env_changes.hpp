#pragma once
/// Environment changes in the transcript: "set" lines in the syntax of the
/// Windows command processor, one per changed variable, names compared
/// without regard to letter case. A search path that gained entries at one
/// end refers to its old value: PATH from C:\a to C:\b;C:\a shows as
/// set PATH=C:\b;%PATH%.
///
///     EnvVars old_env = build_env_vars(Core::Mapping{{"Path", "C:\\a"}});
///     echo_env_changes(build_env_vars(Core::Mapping{{"PATH", "C:\\b;C:\\a"}}), old_env);
///     // set PATH=C:\b;%PATH%

#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "Core/IString.hpp"
#include "Core/value.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "Halvern/detail/vyr/log_function.hpp"

namespace Halvern::detail::vyr {

/// Environment variables: names without regard to letter case, ordered by
/// name, to their text values (a value may be a confidential text).
using EnvVars = std::map<Core::IString, Core::Value>;
/// Names of environment variables.
using EnvVarNames = std::vector<Core::IString>;
/// Changes to show, in order: name and shown value.
using EnvChanges = std::vector<std::pair<Core::IString, Core::Value>>;

/// An `EnvVars` of the entries of a mapping: each name an `IString`, each
/// value its text form. Of two names that differ only in letter case the
/// later value wins.
EnvVars build_env_vars(const Core::Mapping& dct);
EnvVars build_env_vars(const std::vector<std::pair<std::string, std::string>>& dct);

/// The environment of the process.
EnvVars current_env_vars();

/// The variables removed (empty value), added and changed (new value) from
/// `old_env` to `new_env`, by name. An empty value counts as unset; values
/// compare with regard to letter case.
EnvVars env_diff(const EnvVars& old_env, const EnvVars& new_env);

/// The value to show for a changed variable: a reference "%{name}%" to the
/// old value where the new value is the old one with entries added after
/// or before it (";" between them); otherwise the new value. A confidential
/// new value is shown whole (and so hidden as a whole).
Core::Value new_env_var_value_using_old(const Core::IString& name,
                                        const std::optional<Core::Value>& old_value,
                                        const Core::Value& new_value);

/// The changes to show from `old_env` (absent: empty) to `new_env`, without
/// the variables in `hide_env`.
EnvChanges env_changes(const EnvVars& new_env, const std::optional<EnvVars>& old_env,
                       const std::optional<EnvVarNames>& hide_env = std::nullopt);

/// Echoes one command line "set" "{name}={value}" per change (confidential
/// values hidden) with `echo_cmdline`; `old_env` absent: the environment of
/// the process. Nothing when `new_env` is absent, and nothing in quiet mode.
void echo_env_changes(const std::optional<EnvVars>& new_env,
                      const std::optional<EnvVars>& old_env = std::nullopt,
                      const std::optional<EnvVarNames>& hide_env = std::nullopt,
                      const EchoOptions& options = {});

/// One record "Changing environment variables:\n" followed by the lines
/// "    set {name}={value}" through `log`; no record when nothing changed or
/// `new_env` is absent. `old_env` absent: the environment of the process.
void log_env_changes(const LogFunction& log, const std::optional<EnvVars>& new_env,
                     const std::optional<EnvVars>& old_env = std::nullopt,
                     const std::optional<EnvVarNames>& hide_env = std::nullopt,
                     std::source_location where = std::source_location::current());

}  // namespace Halvern::detail::vyr
