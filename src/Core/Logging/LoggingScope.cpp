/*
 * Counts how deeply each thread is nested in logging scopes, with one counter per record field.
 * enter and leave change the counter and report at DEBUG, and Entered ties the two to an object's
 * lifetime.
 */
#include "Core/Logging/LoggingScope.hpp"

#include <unordered_map>

#include "Core/Logging/logger.hpp"
#include "Core/error.hpp"

namespace Core::Logging {

namespace {

const Logger& scope_logger() {
    static const Logger& logger = get_logger("Core.Logging.LoggingScope");
    return logger;
}

}  // namespace

// Level

Level& Level::operator+=(int n) {
    value_ = value_.value_or(0) + n;
    return *this;
}

Level& Level::operator-=(int n) {
    if (!value_) throw AssertionError("the level is not set");
    *value_ -= n;
    return *this;
}

int Level::value() {
    ensure_initialized();
    return *value_;
}

void Level::set(int value) {
    // Reading the value or adding to it also sets the counter, so a starting level must be set
    // before either happens in the thread.
    if (value_) throw AssertionError("the level is already set");
    value_ = value;
}

void Level::ensure_initialized() {
    if (!value_) value_ = 0;
}

// LoggingScope

LoggingScope::LoggingScope(std::string record_field, std::string identifier)
    : record_field_(std::move(record_field)), identifier_(std::move(identifier)) {}

// The map belongs to the thread, so no lock is needed, and a new field starts with an unset
// counter.
Level& LoggingScope::level() const {
    // Node-based, so a level keeps its address while other fields are added.
    thread_local std::unordered_map<std::string, Level> levels;
    return levels[record_field_];
}

void LoggingScope::enter(std::source_location where) const {
    const Logger& log = scope_logger();
    if (log.isEnabledFor(DEBUG))
        log.debug(Message("entered %s at %s: %d", where), identifier_, where.file_name(),
                  where.line());
    // Raised after logging, while leave lowers before logging, so both messages see the outer
    // level. If logging throws here, the level is unchanged, and Entered, not fully constructed,
    // runs no destructor that would lower it.
    level() += 1;
}

void LoggingScope::leave() const {
    Level& l = level();
    if (!l.is_set() || l.value() <= 0)
        throw AssertionError("left " + identifier_ + " more often than it was entered");
    l -= 1;
    const Logger& log = scope_logger();
    if (log.isEnabledFor(DEBUG)) log.debug("left %s", identifier_);
}

int LoggingScope::operator()() const { return level().value(); }

void LoggingScope::operator()(int value) const { level().set(value); }

LoggingScope::Entered::Entered(const LoggingScope& scope, std::source_location where)
    : scope_(scope) {
    scope_.enter(where);
}

LoggingScope::Entered::~Entered() {
    try {
        scope_.leave();
    } catch (...) {
        // Entered on construction, so the level is above 0 here.
    }
}

}  // namespace Core::Logging
