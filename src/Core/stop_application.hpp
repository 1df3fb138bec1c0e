#pragma once
/// An orderly stop of the program, shown to the user like a warning.

#include "Core/error.hpp"

namespace Core {

/// Stops the program with a message shown in the warning style.
class StopApplication : public Error {
  public:
    using Error::Error;
};

/// A warning raised as a failure; reported exactly like `StopApplication`.
class UserWarning : public Error {
  public:
    using Error::Error;
};

}  // namespace Core
