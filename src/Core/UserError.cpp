/*
 * Stores a carried exception and builds the error's text from it.
 */
#include "Core/UserError.hpp"

namespace Core {

WrappedAsUserError::WrappedAsUserError(std::exception_ptr exception)
    : UserError("Exception wrapped as user error"), exception_(std::move(exception)) {
    // Reads the member, because the parameter has been moved from.
    set_text("Exception wrapped as user error: " + error_text(exception_));
}

}  // namespace Core
