#pragma once
/// `StripAnsiFilter`: removes terminal escape sequences from the record's
/// message template.

#include <string>

#include "Core/Logging/filter.hpp"

namespace Core::Logging {

class StripAnsiFilter : public Filter {
  public:
    explicit StripAnsiFilter(std::string name = {});

    /// Replaces the message template; passes every record.
    bool filter(LogRecord& record) const override;
};

}  // namespace Core::Logging
