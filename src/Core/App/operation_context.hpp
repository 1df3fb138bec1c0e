#pragma once
/// `operation_context`: a scope around a step that reports any failure of
/// the step as a failure "while {operation}" caused by it.
///
///     std::string text = operation_context("reading configuration file " + name,
///                                          [&] { return read_user_text_file(name); });
///     operation_context<UserLookupError>("looking up x", [&] { find(x); });
///
/// Scopes nest, so a failure deep inside arrives as a chain: the outermost
/// "while ..." first, then each inner one, then the first failure.

#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Core/UserError.hpp"
#include "Core/error.hpp"

namespace Core::App {

namespace detail {

/// Runs `step` and gives its result; an ordinary failure of the step (one of
/// our `Error`s or any other std::exception) is replaced by an `ExcCls` with
/// `message` whose cause is that failure. User breaks and exit requests pass
/// unchanged.
template <class ExcCls, class Step>
decltype(auto) failure_as(std::string_view message, Step&& step) {
    static_assert(std::derived_from<ExcCls, BaseError>);
    static_assert(std::is_constructible_v<ExcCls, std::string, std::exception_ptr>);
    try {
        return std::forward<Step>(step)();
    } catch (const Error&) {
        throw ExcCls(std::string(message), std::current_exception());
    } catch (const BaseError&) {
        throw;  // UserBreak, ExitRequest
    } catch (const std::exception&) {
        throw ExcCls(std::string(message), std::current_exception());
    }
}

}  // namespace detail

/// Runs `step` and gives its result. When the step fails with an ordinary
/// failure, throws an `ExcCls` (by default `UserError`) with the message
/// "while {operation}" whose cause is that failure. A user break
/// (`UserBreak`) and an exit request (`ExitRequest`) pass unchanged.
template <class ExcCls = UserError, class Step>
decltype(auto) operation_context(std::string_view operation, Step&& step) {
    return detail::failure_as<ExcCls>("while " + std::string(operation), std::forward<Step>(step));
}

}  // namespace Core::App
