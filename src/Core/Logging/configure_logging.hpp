#pragma once
/// Logging configured for a run of a command: the process-wide level from
/// the flags `--debug`, `--verbose` and `--quiet`, the process-wide log file
/// name, and a logging configuration document (the built-in default one when
/// no file is found) applied through `dictConfig`. Every step is logged at
/// DEBUG on "Core.Logging.configure_logging".
///
///     configure_logging({.verbose = true, .app_name = "veruvizaver"});
///     logging_level_by_cli_options(false, true, true);  // "WARNING"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Logging/logger.hpp"
#include "Core/value.hpp"

namespace Core::Logging {

/// Computes a file from (application name, author, version), or nothing.
using GetFileFunction = std::function<std::optional<std::string>(
    const std::string&, const std::optional<std::string>&, const std::optional<std::string>&)>;

/// The arguments of `configure_logging`; all are optional.
struct ConfigureLoggingArgs {
    bool debug = false;
    bool verbose = false;
    bool quiet = false;
    std::optional<std::filesystem::path> logging_config_file{};
    GetFileFunction get_logging_cfg{};
    GetFileFunction get_log_file{};
    std::optional<std::filesystem::path> log_file{};
    std::optional<std::string> app_name{};
    std::optional<std::string> app_author{};
    std::optional<std::string> app_version{};
};

/// Configures logging for a run. The process-wide level and log file name
/// keep the values of the first run; the document is read and applied anew
/// on every run. Fails with UserError when the configuration file cannot be
/// read and with ConfigurationError when the document cannot be applied.
void configure_logging(const ConfigureLoggingArgs& args = {});

/// The level name for the three flags: "DEBUG" with `debug`; else "INFO"
/// with `verbose`, "WARNING" with `verbose` and `quiet`; else "CRITICAL".
std::string logging_level_by_cli_options(bool debug, bool quiet, bool verbose);

/// The built-in default document for a run at `level`: the console uses the
/// `detailed` formatter at "DEBUG" and the `raw` one otherwise.
Mapping default_logging_config(std::string_view level);

/// The message function that logs `cfg` ("Final logging configuration:"
/// and the document, indented); it is formatted only when its level is on.
std::function<void(const LogCall&)> log_config(const Mapping& cfg);

}  // namespace Core::Logging
