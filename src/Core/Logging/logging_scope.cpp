/*
 * Defines the one `logging_scope` object, whose external linkage comes from the header's extern
 * declaration.
 */
#include "Core/Logging/logging_scope.hpp"

namespace Core::Logging {

const LoggingScope logging_scope{"indent", "logging_scope"};

}  // namespace Core::Logging
