#pragma once
/// `AddLoggerNameShortcutFilter`: puts the logger name, shortened to its last
/// parts and to a maximal size, into a record field.
///
///     AddLoggerNameShortcutFilter("short_name", "...", "", 2);
///     // veruvizaver.entry-point.extract -> "...entry-point.extract"

#include <cstdint>
#include <optional>
#include <string>

#include "Core/Logging/filter.hpp"

namespace Core::Logging {

class AddLoggerNameShortcutFilter : public Filter {
  public:
    /// `part_count` and `max_size` absent or 0 leave the name as it is.
    AddLoggerNameShortcutFilter(std::string record_field, std::string prefix = "...",
                                std::string name = {},
                                std::optional<std::int64_t> part_count = std::nullopt,
                                std::optional<std::int64_t> max_size = std::nullopt);

    /// Sets the field; passes every record.
    bool filter(LogRecord& record) const override;

  private:
    std::string record_field_;
    std::string prefix_;
    std::optional<std::int64_t> part_count_;
    std::optional<std::int64_t> max_size_;
};

}  // namespace Core::Logging
