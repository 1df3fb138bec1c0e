#pragma once
/// Error handlers and the standard one, `handle_user_error`, which reports a
/// failure by the class of its root cause and ends the process with its exit
/// code (Ctrl-C and user-facing failures: 1; usage failures: their own code).

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Core/value.hpp"

namespace Core::Logging {
class Logger;
}

namespace Core::CmdLine {

/// An error handler: gets the failure and returns a result. A true result
/// absorbs the failure (it becomes the result of the guarded call); a false
/// or null result lets it travel on.
using ExceptionHandler = std::function<Value(const std::exception_ptr&)>;

/// `handle_user_error` as an error handler, logging on `logger` when given.
ExceptionHandler standard_handler(const Logging::Logger* logger = nullptr);

/// What `get_err_msg_log_msg_and_code` finds for a reported failure.
struct ErrMsgLogMsgAndCode {
    std::string err_msg;
    std::string log_msg;
    int code = 1;
};

/// The standard handler: classifies the failure; logs it at ERROR on
/// `logger` (with its call trace when DEBUG is enabled there); prints a
/// reported failure's message on standard output and, unless the debug flag
/// is set, asks the process to end with its exit code (throws ExitRequest).
/// Gives a null result, so an internal failure always travels on.
Value handle_user_error(const std::exception_ptr& exc, const Logging::Logger* logger = nullptr);

/// The messages to print and to log and the exit code for a failure whose
/// root cause is a user break, a usage failure or a user-facing failure;
/// absent for an internal failure.
std::optional<ErrMsgLogMsgAndCode> get_err_msg_log_msg_and_code(const std::exception_ptr& exc);

/// The text `_ExceptionFormatter` makes of the failure's cause chain.
std::string format_exception_message(const std::exception_ptr& exc);

/// Lays out a sequence of failures one below the other; the members of a
/// failure group with two or more members are numbered and indented.
class _ExceptionFormatter {
  public:
    explicit _ExceptionFormatter(std::string indent_str = "  ");
    std::string format(const std::vector<std::exception_ptr>& exceptions);

  private:
    void add_message(const std::string& message, int level);
    void format_sequence(const std::vector<std::exception_ptr>& exceptions, int level);

    std::string indent_str_;
    std::vector<std::string> lines_;
};

}  // namespace Core::CmdLine
