#pragma once
/// `logging_scope`: the nesting scope of the record field "indent", which
/// the indentation filter turns into indented log lines.

#include "Core/Logging/LoggingScope.hpp"

namespace Core::Logging {

/// The scope of the record field "indent", identifier "logging_scope".
extern const LoggingScope logging_scope;

}  // namespace Core::Logging
