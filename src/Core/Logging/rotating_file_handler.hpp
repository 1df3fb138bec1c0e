#pragma once
/// `RotatingFileHandler`: the size-rotating log file handler that logging
/// documents name as "Core.Logging.RotatingFileHandler". It creates the
/// directory of its file; backups are the file name followed by ".1" (the
/// newest), ".2" and so on.
///
///     handlers:
///       file:
///         "()": Core.Logging.RotatingFileHandler
///         filename: ${CLI_LOG_FILENAME}
///         maxBytes: 1048576
///         backupCount: 3

#include <memory>
#include <string>

#include "Core/Logging/size_rotating_handler.hpp"

namespace Core::Logging {

class RotatingFileHandler : public SizeRotatingHandler {
  public:
    /// Creates the file's directory with its missing parents, then opens the
    /// file unless `delay` is set; fails with OSError when either cannot be
    /// done.
    explicit RotatingFileHandler(std::string filename, Options options = {});

    /// The handler of a configuration entry: `filename` and the settings of
    /// `Options` by name.
    static std::shared_ptr<Handler> from_config(FactoryArgs& args);
};

}  // namespace Core::Logging
