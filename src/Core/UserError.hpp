#pragma once
/// Failures meant for the user: shown as short styled messages without a
/// call trace, ending the process with exit code 1.

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "Core/error.hpp"

namespace Core {

/// A failure the user could have prevented, such as a missing file.
class UserError : public Error {
  public:
    using Error::Error;
};

/// A user error about a bad value (text that does not parse, ...).
class UserValueError : public UserError {
  public:
    using UserError::UserError;
};

/// Several user-facing failures reported together. Its text is its message
/// alone, without a count of members.
class UserErrorGroup : public ErrorGroup {
  public:
    using ErrorGroup::ErrorGroup;
};

/// Carries another failure, `exception()`, to be reported as a user error.
/// Message "Exception wrapped as user error"; text "Exception wrapped as user
/// error: <the carried failure's text>".
class WrappedAsUserError : public UserError {
  public:
    explicit WrappedAsUserError(std::exception_ptr exception);
    const std::exception_ptr& exception() const noexcept { return exception_; }

  private:
    std::exception_ptr exception_;
};

/// Runs `body`; an ordinary failure leaving it (user errors included) is
/// replaced by a `WrappedAsUserError` carrying it, thrown without naming it
/// as cause. User interrupts and exit requests pass unchanged.
template <class Body>
decltype(auto) exception_as_user_error(Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const Error&) {
        throw WrappedAsUserError(std::current_exception());
    } catch (const BaseError&) {
        throw;
    } catch (const std::exception&) {
        // Failures from outside the family are ordinary failures too.
        throw WrappedAsUserError(std::current_exception());
    }
}

}  // namespace Core
