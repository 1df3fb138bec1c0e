/*
 * Logs a warning and then issues it, and hands the call trace of the failure being handled to a
 * new one.
 */
#include "Halvern/detail/vyr/logged_error.hpp"

#include "Core/warnings.hpp"

namespace Halvern::detail::vyr {

namespace detail {

void take_over_handled_trace(Core::BaseError& failure) {
    const std::exception_ptr handled = std::current_exception();
    if (const Core::BaseError* base = Core::as_base_error(handled))
        failure.set_trace(base->trace());
}

}  // namespace detail

void warn(const Core::Logging::LoggerAdapter& log, const std::string& msg,
          std::source_location where) {
    const Core::Logging::Logger& logger = log.logger();
    if (logger.isEnabledFor(Core::Logging::WARNING)) {
        const Core::Value arg(msg);
        // The text goes in as an argument of "%s", so a percent sign in it is not read as a
        // format.
        logger.dispatch(Core::Logging::WARNING, Core::Logging::Message("%s", where),
                        std::span<const Core::Value>(&arg, 1), {});
    }
    // Outside the level check: the warning is issued even when the logger drops the record.
    Core::issue_warning(msg, where);
}

}  // namespace Halvern::detail::vyr
