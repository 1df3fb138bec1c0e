/*
 * Keeps one base logger, made on the first call and shared from then on, and derives the others as
 * children named by the text after the last dot.
 */
#include "zazodeverovev/impl/logging.hpp"

#include "zazodeverovev/impl/names.hpp"

namespace zazodeverovev::impl {

const Core::Logging::CallableMsgLoggerAdapter& base_logger() {
    static const Core::Logging::CallableMsgLoggerAdapter logger =
        Core::Logging::getLogger(PROG_NAME);
    return logger;
}

Core::Logging::CallableMsgLoggerAdapter get_logger(std::string_view name) {
    size_t dot = name.rfind('.');
    return base_logger().getChild(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

}  // namespace zazodeverovev::impl
