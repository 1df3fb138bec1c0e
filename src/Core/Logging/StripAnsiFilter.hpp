#pragma once
/// `StripAnsiFilter`: removes terminal hyperlinks (keeping their text) and
/// escape sequences from the record's message template; the arguments of
/// the template are left as they are.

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
