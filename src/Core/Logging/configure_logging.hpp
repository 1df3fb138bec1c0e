#pragma once
/// Logging configured for a run of a command: the process-wide level from
/// the flags `--debug`, `--verbose` and `--quiet`, the process-wide log file
/// name, and a logging configuration document ("<app>-logging.yaml" given or
/// found in the standard places, else the built-in default one) laid over a
/// base, with `${NAME}` placeholders substituted in `filename` values, and
/// applied through `dictConfig`. Every value of the configuration carries its
/// source; every step is logged at DEBUG on "Core.Logging.configure_logging".
///
///     configure_logging({.verbose = true, .app_name = "veruvizaver"});
///     logging_level_by_cli_options(false, true, true);  // "WARNING"
///     set_substitution("LOGS", "/var/log/tool");        // ${LOGS} in file names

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
/// on every run. Fails with UserError "while reading logging configuration
/// file ..." when the file cannot be read, with the substitution's failure
/// for an unknown placeholder, and with ConfigurationError when the document
/// cannot be applied.
void configure_logging(const ConfigureLoggingArgs& args = {});

/// The level name for the three flags: "DEBUG" with `debug`; else "INFO"
/// with `verbose`, "WARNING" with `verbose` and `quiet`; else "CRITICAL".
std::string logging_level_by_cli_options(bool debug, bool quiet, bool verbose);

/// The built-in default document for a run at `level`, as a `ConfigDict`
/// whose values carry the source "by default": the console uses the
/// `detailed` formatter at "DEBUG"; at any other level it uses `raw`, with
/// the source "computed from <level> logging level".
Value default_logging_config(std::string_view level);

/// What `${NAME}` stands for in `filename` values: HOME, EXE_DIR (the
/// directory of the program file, `App::exe_directory()`), USER_DIR,
/// the USER_*_DIR and SITE_*_DIR directories not specific to any
/// application, CLI_LOG_FILENAME, APP_NAME, APP_AUTHOR and APP_VERSION (the
/// last three only when not empty), all as texts; then the custom
/// substitutions, each replacing a built-in entry of its name.
Mapping logging_substitutions(const std::string& app_name,
                              const std::optional<std::string>& app_author = std::nullopt,
                              const std::optional<std::string>& app_version = std::nullopt);

/// Sets the custom substitution `name` for this and every later run; gives
/// its previous custom value (nothing when it had none).
std::optional<Value> set_substitution(const std::string& name, Value value);

/// The message function that logs the configuration `cfg` ("Final logging
/// configuration:" and the YAML text with the source of every value,
/// coloured and indented by two blanks); the text is made only when the
/// record's level is on. `cfg` must outlive the log call.
std::function<void(const LogCall&)> log_config(const Value& cfg);

}  // namespace Core::Logging
