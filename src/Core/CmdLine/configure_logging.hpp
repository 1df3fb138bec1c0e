#pragma once
/// The logging-configuration layer: wraps a group's (or stand-alone
/// command's) callback so that logging is configured from the options
/// `-v`, `-q`, `-d`, `--logging-config`, `--log-file` and
/// `--debug-logging-config` before the callback's body runs.
///
///     callback = configure_logging(std::move(callback));
///     callback = configure_logging({.app_name = "tool"})(std::move(callback));

#include <functional>
#include <optional>
#include <string>

#include "Core/CmdLine/declaration.hpp"

namespace Core::CmdLine {

/// The settings of the layer.
struct LoggingLayerSettings {
    GetFileFunction get_logging_cfg;
    GetFileFunction get_log_file;
    std::optional<std::string> app_name;
    std::optional<std::string> app_author;
    std::optional<std::string> app_version;
};

/// Builds the layer around `callback` and declares its six options on it
/// (`--log-file` and `--logging-config` always, the four flags when
/// missing).
DeclaredCallback configure_logging_decorator(DeclaredCallback callback,
                                             LoggingLayerSettings settings);

/// The layer without settings around `callback`.
DeclaredCallback configure_logging(DeclaredCallback callback);

/// The layer with `settings`, to be applied to a callback.
std::function<DeclaredCallback(DeclaredCallback)> configure_logging(LoggingLayerSettings settings);

/// The help text of `--logging-config`.
std::string logging_config_help();

}  // namespace Core::CmdLine
