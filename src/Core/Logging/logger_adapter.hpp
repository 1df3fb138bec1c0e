/*
 * Forwards level tests, level changes and log calls to a logger held by pointer, so copies of an
 * adapter act on the same logger and a level set through one of them holds for other users of that
 * logger too. The log calls go straight to `Logger::log`, which tests the level before it converts
 * an argument. An adapter owns nothing, so its logger must outlive it.
 */
#pragma once
/// `LoggerAdapter`: a handle on a logger that offers the logger's level
/// tests and log calls; adapters are cheap to copy and share between threads.

#include <memory>
#include <string>
#include <utility>

#include "Core/Logging/logger.hpp"

namespace Core::Logging {

class LoggerAdapter {
  public:
    explicit LoggerAdapter(Logger& logger) noexcept : logger_(&logger) {}

    Logger& logger() const noexcept { return *logger_; }
    const std::string& name() const noexcept { return logger_->name(); }

    bool isEnabledFor(int level) const noexcept { return logger_->isEnabledFor(level); }
    int getEffectiveLevel() const noexcept { return logger_->getEffectiveLevel(); }
    void setLevel(int level) const { logger_->setLevel(level); }
    void setLevel(const Value& level) const { logger_->setLevel(level); }
    bool hasHandlers() const noexcept { return logger_->hasHandlers(); }

    template <class... Args>
    void debug(Message msg, Args&&... args) const {
        // `msg` took its source location where the caller's text became a `Message`; passing that
        // object on keeps the caller's line in the record.
        logger_->log(DEBUG, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void info(Message msg, Args&&... args) const {
        logger_->log(INFO, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void warning(Message msg, Args&&... args) const {
        logger_->log(WARNING, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void error(Message msg, Args&&... args) const {
        logger_->log(ERROR, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void critical(Message msg, Args&&... args) const {
        logger_->log(CRITICAL, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void exception(Message msg, Args&&... args) const {
        // The current failure goes in first, so an `ExcInfo` among the caller's arguments is
        // stored later and replaces it.
        logger_->log(ERROR, msg, ExcInfo{std::current_exception()}, std::forward<Args>(args)...);
    }
    template <class... Args>
    void log(int level, Message msg, Args&&... args) const {
        logger_->log(level, msg, std::forward<Args>(args)...);
    }

  private:
    Logger* logger_;
};

}  // namespace Core::Logging
