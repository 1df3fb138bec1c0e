#pragma once
/// `TimedRotatingFileHandler`: the time-rotating log file handler that
/// logging documents name as "Core.Logging.TimedRotatingFileHandler". A
/// backup carries the time stamp in the middle of the file name, before the
/// extensions, and is compressed: Name.log rolled over on 12 January 2013
/// with daily periods and bzip2 becomes Name.2013-01-12.log.bz2.
///
///     handlers:
///       file:
///         "()": Core.Logging.TimedRotatingFileHandler
///         filename: ${CLI_LOG_FILENAME}
///         when: midnight
///         atTime: "03:00"
///         backupCount: 7
///         compression: bz2

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Common/Services/compression.hpp"
#include "Core/Logging/time_rotating_handler.hpp"
#include "Core/value.hpp"

namespace Core::Logging {

class FactoryArgs;

class TimedRotatingFileHandler : public TimeRotatingHandler {
  public:
    /// Creates the file's directory with its missing parents and sets up the
    /// handler; `compression` chooses the compressor of the backups
    /// (`Common::Services::compressor_creator`) and `line_processor` what it
    /// does to each line (`Common::Logging::logging_config_object`). Fails
    /// with OSError when the directory or the file cannot be made, and with
    /// ValueError or TypeError for settings those functions refuse.
    explicit TimedRotatingFileHandler(std::string filename,
                                      std::optional<std::string> compression = std::nullopt,
                                      const Value& line_processor = Value(), Options options = {});

    /// The handler of a configuration entry: `filename`, `compression`,
    /// `line_processor`, `atTime` (a text such as "11:23", read by
    /// `Common::parse_time`) and the other settings of `Options` by name.
    static std::shared_ptr<Handler> from_config(FactoryArgs& args);

    /// The file's base name before its first dot ("Name" of Name.log).
    const std::string& name_base() const noexcept { return name_base_; }
    /// The file's base name after its first dot ("server.log" of
    /// app.server.log); empty when it has no dot.
    const std::string& extensions() const noexcept { return extensions_; }

    /// Moves the time stamp of the framework's name (the text after its
    /// last dot) between the name base and the extensions, in the log's
    /// directory. Without extensions the name ends with the time stamp.
    std::string rotation_filename(const std::string& default_name) const override;
    /// Compresses the file into the backup, when it exists.
    void rotate(const std::string& source, const std::string& dest) override;

  protected:
    /// The name base, ".", a time stamp of the period, optionally followed
    /// by the extensions and the compressor's extension.
    bool is_backup_name(std::string_view name) const override;
    bool backup_exists(const std::string& name) const override;

  private:
    std::string name_base_, extensions_;
    std::unique_ptr<Common::Services::Compressor> compressor_;
    std::shared_ptr<const Common::Services::LineProcessor> line_processor_;
};

}  // namespace Core::Logging
