#pragma once
/// The program's loggers, below "veruvizaver".

#include <string_view>

#include "Core/Logging/Logging.hpp"

namespace zazodeverovev::impl {

/// The logger "veruvizaver".
const Core::Logging::CallableMsgLoggerAdapter& base_logger();

/// The child of `base_logger` named after the last dot-separated segment of
/// `name`: "extract" and "a.b.extract" both give "veruvizaver.extract".
Core::Logging::CallableMsgLoggerAdapter get_logger(std::string_view name);

}  // namespace zazodeverovev::impl
