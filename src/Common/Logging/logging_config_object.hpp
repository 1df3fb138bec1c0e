#pragma once
/// Objects that logging configuration entries describe by a value.

#include <memory>

#include "Common/Services/compression.hpp"
#include "Core/value.hpp"

namespace Common::Logging {

/// The line processor that a configuration entry's `line_processor` value
/// describes: absent (null) or a text gives the processor that leaves lines
/// unchanged. Fails with TypeError "a line processor cannot be made of int"
/// for other values.
std::shared_ptr<const Services::LineProcessor> logging_config_object(const Core::Value& value);

}  // namespace Common::Logging
