#pragma once
/// The logging-configuration layer: wraps a group's (or stand-alone
/// command's) callback so that logging is configured from the options
/// `-v`, `-q`, `-d`, `--logging-config`, `--log-file` and
/// `--debug-logging-config` before the callback's body runs.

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

/// What the layer hands to the logging configuration on each call.
struct LoggingConfigRequest {
    std::optional<std::string> logging_config_file;
    std::optional<std::string> log_file;
    GetFileFunction get_logging_cfg;
    GetFileFunction get_log_file;
    bool debug = false;
    bool verbose = false;
    bool quiet = false;
    std::string app_name;
    std::optional<std::string> app_author;
    std::optional<std::string> app_version;
};

/// The function that configures logging for a request; set by the logging
/// configuration module when it is part of the program.
using ConfigureLoggingFunction = std::function<void(const LoggingConfigRequest&)>;
void set_configure_logging_function(ConfigureLoggingFunction function);

/// Builds the layer around `callback` and declares its six options on it
/// (`--log-file` and `--logging-config` always, the four flags when
/// missing).
DeclaredCallback configure_logging_decorator(DeclaredCallback callback,
                                             LoggingLayerSettings settings);

/// The help text of `--logging-config`.
std::string logging_config_help();

}  // namespace Core::CmdLine
