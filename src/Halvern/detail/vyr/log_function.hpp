#pragma once
/// `LogFunction`: one level of one logger, as a logger's `debug` or `info`
/// is, to hand to the functions that write a log record of their own.
///
///     log_cmd_line_call(LogFunction(getLogger("vyr"), Core::Logging::DEBUG), cmd_line);

#include <source_location>
#include <span>
#include <string_view>

#include "Core/Logging/logger.hpp"
#include "Core/Logging/logger_adapter.hpp"
#include "Core/value.hpp"

namespace Halvern::detail::vyr {

class LogFunction {
  public:
    LogFunction(const Core::Logging::Logger& logger, int level) noexcept
        : logger_(&logger), level_(level) {}
    LogFunction(const Core::Logging::LoggerAdapter& logger, int level) noexcept
        : LogFunction(logger.logger(), level) {}

    /// Makes one record of the "%" format `format` with `args`, attributed
    /// to `where`, when the logger is enabled for the level.
    void operator()(std::string_view format, std::span<const Core::Value> args = {},
                    std::source_location where = std::source_location::current()) const;

    const Core::Logging::Logger& logger() const noexcept { return *logger_; }
    int level() const noexcept { return level_; }

  private:
    const Core::Logging::Logger* logger_;
    int level_;
};

}  // namespace Halvern::detail::vyr
