#pragma once
/// The logging package: named loggers, the process-wide logging level and
/// the names that logging configuration documents use.
///
/// Documents name the factories "Core.Logging.AddColorLevelNameFilter",
/// "Core.Logging.StripAnsiFilter", "Core.Logging.AddLoggerNameShortcutFilter",
/// "Core.Logging.AddLoggingScopeIndentFilter", "Core.Logging.PrefixedFormatter",
/// "Core.Logging.PreciseTimeFormatter", the log file handlers
/// "Core.Logging.RotatingFileHandler", "Core.Logging.RotatingBz2FileHandler"
/// and "Core.Logging.TimedRotatingFileHandler" (plainly or as "ext://"
/// references),
/// the framework's "stream_handler" and "file_handler", the streams
/// "stdout" and "stderr", and "Core.Logging.level".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Logging/CallableMsgLoggerAdapter.hpp"
#include "Core/Logging/levels.hpp"
#include "Core/Logging/logger.hpp"

namespace Core::Logging {

/// The logger of the dotted name, wrapped in a new adapter.
CallableMsgLoggerAdapter getLogger(std::string_view name);

/// The process-wide logging level name ("CRITICAL", "WARNING", "INFO",
/// "DEBUG"); absent until set. Documents use it as "ext://Core.Logging.level".
std::optional<std::string> level();
/// Sets the process-wide level name unless it is set already.
void set_logging_level(std::string_view level);

/// The process-wide log file name; absent until set. Documents use it as
/// `${CLI_LOG_FILENAME}`.
std::optional<std::string> log_filename();
/// Sets the process-wide log file name unless it is set already; without a
/// name, the executable's file name with the extension ".log".
void set_log_filename(const std::optional<std::filesystem::path>& name = std::nullopt);

/// Makes the names above known to `dictConfig`; done by `dictConfig` itself
/// before it applies a document, and safe to call again.
void register_logging_names();

}  // namespace Core::Logging
