#pragma once
/// The messages of a failure's cause chain as a nested list of texts.

#include <exception>

#include "Core/value.hpp"

namespace Core {

/// For each failure of the cause chain, in order: a `WrappedAsUserError`
/// adds "Exception wrapped as user error" and then the messages of the
/// carried failure; a failure group adds its message and then its one
/// member's messages, or one nested list per member; any other failure adds
/// its text. Unless `keep_markup`, console markup is removed from the texts.
Sequence nested_error_messages(const std::exception_ptr& exc, bool keep_markup = false);

}  // namespace Core
