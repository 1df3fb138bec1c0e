/*
 * Picks a line processor by the type of a configuration value alone; what a text says is never
 * looked at.
 */
#include "Common/Logging/logging_config_object.hpp"

#include "Core/error.hpp"

namespace Common::Logging {

std::shared_ptr<const Services::LineProcessor> logging_config_object(const Core::Value& value) {
    if (value.is_null() || value.is_text()) return Services::unchanged_lines();
    throw Core::TypeError("a line processor cannot be made of " + Core::type_name(value));
}

}  // namespace Common::Logging
