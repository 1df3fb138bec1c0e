#pragma once
// A handler that keeps what it is given, and loggers that feed only it.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Core/Logging/handler.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/Logging/logger.hpp"

namespace Core::Logging::testing {

class CaptureHandler : public Handler {
  public:
    struct Seen {
        std::string name, levelname, filename, funcName, message;
        int levelno = 0, lineno = 0;
    };

    void emit(LogRecord& record) override {
        try {
            lines.push_back(format(record));
            records.push_back({std::string(record.name), std::string(record.levelname),
                               std::string(record.filename()), std::string(record.funcName()),
                               record.message, record.levelno, record.lineno});
        } catch (...) {
            handleError(record);
        }
    }

    std::vector<std::string> lines;
    std::vector<Seen> records;
};

/// A logger of a name no other test uses, at `level`, that sends its
/// records only to a new capture handler.
struct Captured {
    Logger& log;
    std::shared_ptr<CaptureHandler> handler;
};

inline Captured capture(const std::string& base, int level = DEBUG) {
    static std::atomic<int> counter{0};
    Logger& log = get_logger("test." + base + "." + std::to_string(++counter));
    log.setLevel(level);
    log.propagate = false;
    auto handler = std::make_shared<CaptureHandler>();
    log.addHandler(handler);
    return {log, handler};
}

/// A logger of a name no other test uses, at DEBUG, that sends its records
/// only to `handler`.
inline Logger& logger_for(const std::string& base, const std::shared_ptr<Handler>& handler) {
    auto [log, capture_handler] = capture(base);
    log.removeHandler(capture_handler);
    log.addHandler(handler);
    return log;
}

}  // namespace Core::Logging::testing
