#pragma once
/// Error-handling scopes and wrappers: they hand every failure that leaves
/// the guarded code to an error handler (by default `handle_user_error`).

#include <functional>

#include "Core/CmdLine/declaration.hpp"
#include "Core/CmdLine/exception_handler.hpp"

namespace Core::CmdLine {

/// Runs `body`; any failure leaving it (user interrupts and exit requests
/// included) goes to `handler` (`handle_user_error` when empty). A true
/// result ends the scope normally and is returned; otherwise the failure
/// travels on.
Value handling_exceptions(const ExceptionHandler& handler, const std::function<Value()>& body);

/// Calls `fn`; with an empty handler that is all. Otherwise a failure goes
/// to `handler`: a true result is returned in place of `fn`'s result, a
/// false one lets the failure travel on.
Value call_in_exc_handling_context(const std::function<Value()>& fn,
                                   const ExceptionHandler& handler);

/// A callback that calls `fn` with the same arguments through
/// `call_in_exc_handling_context`. A pending console interrupt is reported
/// when `fn` returns.
Callback handle_exceptions_decorator(Callback fn, ExceptionHandler handler = standard_handler());

/// Adds the `--debug` option to `fn` unless it has a parameter named debug,
/// wraps it with `handle_exceptions_decorator` and records on the result the
/// same wrapping bound to the same handler, for a group's commands.
DeclaredCallback handle_exceptions(DeclaredCallback fn,
                                   ExceptionHandler on_exception = standard_handler());

}  // namespace Core::CmdLine
