#pragma once
/// `CallableMsgLoggerAdapter`: the adapter that `getLogger` hands out. Its
/// log calls take a message text or a message function; a message function
/// runs only when the level is enabled and gets the bound log call, which it
/// may use any number of times, each use making one record with the source
/// location of the code that called the adapter.
///
///     auto log = getLogger("veruvizaver.cmdline");
///     log.info([&](const LogCall& emit) {
///         emit("%s", std::string(line.size(), '-'));
///         emit("%s", line);
///     });

#include <string_view>

#include "Core/Logging/logger_adapter.hpp"

namespace Core::Logging {

class CallableMsgLoggerAdapter : public LoggerAdapter {
  public:
    using LoggerAdapter::LoggerAdapter;

    /// The adapter of the child logger named this logger's name, a dot and
    /// `suffix`.
    CallableMsgLoggerAdapter getChild(std::string_view suffix) const {
        return CallableMsgLoggerAdapter(logger().getChild(suffix));
    }
};

}  // namespace Core::Logging
