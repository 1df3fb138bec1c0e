/*
 * Gives the root logger one handler if it has none. With `force` the old handlers are detached and
 * closed before the test for an empty root; otherwise a root with handlers keeps them and at most
 * its level changes.
 */
#include "Core/Logging/basic_config.hpp"

#include "Core/Logging/formatter.hpp"
#include "Core/Logging/handler.hpp"
#include "Core/Logging/logger.hpp"

namespace Core::Logging {

void basicConfig(const BasicConfig& config) {
    Logger& root = root_logger();
    if (config.force) {
        for (const auto& handler : root.handlers()) {
            root.removeHandler(handler);
            std::lock_guard lock(handler->lock());
            handler->close();
        }
    }
    if (root.handlers().empty()) {
        std::shared_ptr<Handler> handler;
        if (config.filename) {
            FileHandler::Options options;
            options.mode = config.filemode;
            handler = std::make_shared<FileHandler>(*config.filename, options);
        } else {
            handler = std::make_shared<StreamHandler>(config.stream);
        }
        // Set before the handler is attached, so no record can reach it through the root without
        // this formatter.
        handler->setFormatter(std::make_shared<const Formatter>(config.format, config.datefmt));
        root.addHandler(std::move(handler));
    }
    if (config.level) root.setLevel(*config.level);
}

}  // namespace Core::Logging
