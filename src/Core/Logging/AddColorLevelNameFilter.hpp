#pragma once
/// `AddColorLevelNameFilter`: puts the record's level name, placed into a
/// format and coloured by level, into a record field.
///
///     AddColorLevelNameFilter("color_levelname", "[{}]");
///     // WARNING -> "[" ESC[33;1m "WARNING" ESC[0m "]"; INFO -> "[INFO]"

#include <string>

#include "Core/Logging/filter.hpp"

namespace Core::Logging {

class AddColorLevelNameFilter : public Filter {
  public:
    /// `format` holds "{}" where the level name goes ("{:8}" pads it).
    explicit AddColorLevelNameFilter(std::string record_field, std::string format = "{}",
                                     std::string name = {});

    /// Sets the field; passes every record.
    bool filter(LogRecord& record) const override;

  private:
    std::string record_field_;
    std::string format_;
};

}  // namespace Core::Logging
