/*
 * Runs a body and passes whatever it throws to an error handler, whose true result replaces the
 * body's result; the decorators apply this same scope to callbacks and, through the stored
 * wrapping, to a group's commands.
 */
#include "Core/CmdLine/handle_exceptions.hpp"

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/user_break.hpp"

namespace Core::CmdLine {

Value handling_exceptions(const ExceptionHandler& handler, const std::function<Value()>& body) {
    return call_in_exc_handling_context(body, handler ? handler : standard_handler());
}

Value call_in_exc_handling_context(const std::function<Value()>& fn,
                                   const ExceptionHandler& handler) {
    if (!handler) return fn();
    try {
        return fn();
    } catch (...) {
        Value result = handler(std::current_exception());
        if (result) return result;
        // Rethrows the original failure with its type intact.
        throw;
    }
}

Callback handle_exceptions_decorator(Callback fn, ExceptionHandler handler) {
    return [fn = std::move(fn), handler = std::move(handler)](toolkit::Context& ctx,
                                                              Mapping& kwargs) -> Value {
        return call_in_exc_handling_context(
            [&] {
                Value result = fn(ctx, kwargs);
                // Runs inside the guarded body, so a pending interrupt goes to the handler like
                // any other failure, and `result` is dropped.
                check_user_break();
                return result;
            },
            handler);
    };
}

DeclaredCallback handle_exceptions(DeclaredCallback fn, ExceptionHandler on_exception) {
    fn = debug_option(std::move(fn));
    // The handler is copied, not moved, because the stored decorator below needs the same one.
    fn.function = handle_exceptions_decorator(std::move(fn.function), on_exception);
    fn.handle_exceptions_decorator = [on_exception](Callback inner) {
        return handle_exceptions_decorator(std::move(inner), on_exception);
    };
    return fn;
}

}  // namespace Core::CmdLine
