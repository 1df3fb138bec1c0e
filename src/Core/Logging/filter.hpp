#pragma once
/// `Filter`: decides whether a record passes a logger or a handler, and may
/// add fields to it.

#include <memory>
#include <string>

namespace Core::Logging {

class LogRecord;

class Filter {
  public:
    /// A filter that passes the records of the logger `name` and of the
    /// loggers below it; an empty name passes every record.
    explicit Filter(std::string name = {});
    virtual ~Filter();

    /// Whether the record passes; may change the record.
    virtual bool filter(LogRecord& record) const;
    const std::string& name() const noexcept { return name_; }

  private:
    std::string name_;
};

}  // namespace Core::Logging
