#pragma once
/// Failures and warnings that are logged first.
///
///     throw error<Core::ValueError>(log, "Bad project name " + name);
///     throw make_error<Core::UserError>(LogFunction(log, Core::Logging::INFO), "Stopped");
///     warn(log, "No tests found");   // logged, then shown as a warning naming this line

#include <array>
#include <concepts>
#include <exception>
#include <source_location>
#include <string>

#include "Core/Logging/logger_adapter.hpp"
#include "Core/UserError.hpp"
#include "Core/error.hpp"
#include "Halvern/detail/vyr/log_function.hpp"

namespace Halvern::detail::vyr {

namespace detail {

/// Gives `failure` the call trace of the failure being handled, if any.
void take_over_handled_trace(Core::BaseError& failure);

}  // namespace detail

/// A failure `Cls(msg)` made after `log_method(msg)`; while a failure is
/// being handled, the new one takes over its call trace. The caller throws
/// it.
template <std::derived_from<Core::BaseError> Cls>
Cls make_error(const LogFunction& log_method, const std::string& msg,
               std::source_location where = std::source_location::current()) {
    log_method("%s", std::span<const Core::Value>(std::array{Core::Value(msg)}), where);
    Cls failure(msg);
    detail::take_over_handled_trace(failure);
    return failure;
}

/// `make_error` that logs at error level on `log`, with the current call
/// stack attached unless `Cls` is a `UserError` or one of its kinds.
template <std::derived_from<Core::BaseError> Cls>
Cls error(const Core::Logging::LoggerAdapter& log, const std::string& msg,
          std::source_location where = std::source_location::current()) {
    const Core::Logging::Logger& logger = log.logger();
    if (logger.isEnabledFor(Core::Logging::ERROR)) {
        const Core::Value arg(msg);
        Core::Logging::LogSettings settings;
        settings.stack_info = !std::derived_from<Cls, Core::UserError>;
        logger.dispatch(Core::Logging::ERROR, Core::Logging::Message("%s", where),
                        std::span<const Core::Value>(&arg, 1), settings);
    }
    Cls failure(msg);
    detail::take_over_handled_trace(failure);
    return failure;
}

/// Logs `msg` at warning level on `log`, then issues it as a warning of
/// the general user-warning category attributed to the caller.
void warn(const Core::Logging::LoggerAdapter& log, const std::string& msg,
          std::source_location where = std::source_location::current());

}  // namespace Halvern::detail::vyr
