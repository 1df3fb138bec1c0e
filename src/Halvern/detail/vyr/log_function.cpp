/*
 * Turns one call into one log record, and returns before a message is built when the level is
 * disabled.
 */
#include "Halvern/detail/vyr/log_function.hpp"

namespace Halvern::detail::vyr {

void LogFunction::operator()(std::string_view format, std::span<const Core::Value> args,
                             std::source_location where) const {
    if (!logger_->isEnabledFor(level_)) return;
    logger_->dispatch(level_, Core::Logging::Message(format, where), args, {});
}

}  // namespace Halvern::detail::vyr
