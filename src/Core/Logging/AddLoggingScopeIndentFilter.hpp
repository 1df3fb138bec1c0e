#pragma once
/// `AddLoggingScopeIndentFilter`: puts the indentation of the logging thread's
/// `logging_scope` level into a record field, and the level itself into the
/// field of that name followed by "_size".

#include <string>

#include "Core/Logging/filter.hpp"

namespace Core::Logging {

class AddLoggingScopeIndentFilter : public Filter {
  public:
    AddLoggingScopeIndentFilter(std::string indent, std::string record_field,
                                std::string name = {});

    /// Sets the fields; passes every record.
    bool filter(LogRecord& record) const override;

  private:
    std::string indent_;
    std::string record_field_;
    std::string size_field_;
};

}  // namespace Core::Logging
