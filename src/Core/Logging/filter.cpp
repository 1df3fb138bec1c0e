/*
 * Passes a record by comparing its logger's name with the filter's own.
 */
#include "Core/Logging/filter.hpp"

#include "Core/Logging/log_record.hpp"

namespace Core::Logging {

Filter::Filter(std::string name) : name_(std::move(name)) {}

Filter::~Filter() = default;

bool Filter::filter(LogRecord& record) const {
    if (name_.empty()) return true;
    std::string_view logger = record.name;
    // With "a.b", the loggers "a.b" and "a.b.c" pass but "a.bc" does not.
    return logger.starts_with(name_) &&
           (logger.size() == name_.size() || logger[name_.size()] == '.');
}

}  // namespace Core::Logging
