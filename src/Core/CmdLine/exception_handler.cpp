/*
 * Turns an exception into a console message, a log message and an exit code. The exception's cause
 * chain is collected first, and its last element decides the case: user break, toolkit error,
 * user-facing error, or none of these, which yields no report. User-facing errors are laid out as
 * indented text, with error groups expanded recursively. The handler logs first, then prints, and
 * finally leaves by throwing ExitRequest, or returns a null value.
 */
#include "Core/CmdLine/exception_handler.hpp"

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/styled_error.hpp"
#include "Core/CmdLine/toolkit/errors.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/UserError.hpp"
#include "Core/console_stream.hpp"
#include "Core/exit_code.hpp"
#include "Core/stop_application.hpp"

namespace Core::CmdLine {

namespace {

bool is_user_break(const std::exception_ptr& e) {
    return error_cast<toolkit::Abort>(e) != nullptr || error_cast<UserBreak>(e) != nullptr;
}

bool is_stop(const std::exception_ptr& e) {
    return error_cast<StopApplication>(e) != nullptr || error_cast<UserWarning>(e) != nullptr;
}

bool is_user_facing(const std::exception_ptr& e) {
    return error_cast<UserError>(e) != nullptr || error_cast<UserErrorGroup>(e) != nullptr ||
           is_stop(e);
}

std::string trim(std::string text) {
    const char* space = " \t\r\n";
    text.erase(0, text.find_first_not_of(space) == std::string::npos
                      ? text.size()
                      : text.find_first_not_of(space));
    // For text that was all white space the search finds nothing, and npos + 1 wraps to 0, which
    // is valid on the now empty string.
    text.erase(text.find_last_not_of(space) + 1);
    return text;
}

std::string last_line(const std::string& text) {
    size_t nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

}  // namespace

// Only the pointer is captured, so the logger must outlive the handler. With null nothing is
// logged.
ExceptionHandler standard_handler(const Logging::Logger* logger) {
    return [logger](const std::exception_ptr& e) { return handle_user_error(e, logger); };
}

_ExceptionFormatter::_ExceptionFormatter(std::string indent_str)
    : indent_str_(std::move(indent_str)) {}

// Splits the message so that each of its lines gets the indent: "a\nb" at level 1 becomes two
// indented lines. An empty message adds no line at all.
void _ExceptionFormatter::add_message(const std::string& message, int level) {
    if (message.empty()) return;
    std::string prefix;
    for (int i = 0; i < level; ++i) prefix += indent_str_;
    size_t start = 0;
    while (true) {
        size_t nl = message.find('\n', start);
        lines_.push_back(prefix + message.substr(start, nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void _ExceptionFormatter::format_sequence(const std::vector<std::exception_ptr>& exceptions,
                                          int level) {
    for (const std::exception_ptr& e : exceptions) {
        add_message(_styled_message(e), level);
        const auto* group = error_cast<ErrorGroup>(e);
        if (group == nullptr) continue;
        // A group of one is shown without a number or extra indent, as if its member followed
        // directly in the sequence.
        if (group->members().size() == 1) {
            format_sequence(get_nested_exceptions_by_cause(group->members().front()), level);
            continue;
        }
        // For two members at level 0 the lines are "1:", the first member's messages at level 1,
        // "2:", then the second's at level 1.
        int number = 1;
        for (const std::exception_ptr& member : group->members()) {
            add_message(_style_error(std::to_string(number++) + ":"), level);
            format_sequence(get_nested_exceptions_by_cause(member), level + 1);
        }
    }
}

std::string _ExceptionFormatter::format(const std::vector<std::exception_ptr>& exceptions) {
    // Lines from an earlier call are dropped, so one formatter can be used repeatedly.
    lines_.clear();
    format_sequence(exceptions, 0);
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines_[i];
    }
    return out;
}

std::string format_exception_message(const std::exception_ptr& exc) {
    return _ExceptionFormatter().format(get_nested_exceptions_by_cause(exc));
}

std::optional<ErrMsgLogMsgAndCode> get_err_msg_log_msg_and_code(const std::exception_ptr& exc) {
    std::vector<std::exception_ptr> chain = get_nested_exceptions_by_cause(exc);
    if (chain.empty()) return std::nullopt;
    const std::exception_ptr& last = chain.back();
    if (is_user_break(last)) {
        std::string msg = _style_error("User break");
        return ErrMsgLogMsgAndCode{msg, msg, exit_code::user_break};
    }
    if (const auto* usage = error_cast<toolkit::ToolkitError>(last)) {
        // Rendered as into a text buffer: without escape sequences.
        std::string text = trim(TextTools::strip_ansi(usage->render()));
        // The console gets the whole rendered text, the log only its last line.
        return ErrMsgLogMsgAndCode{_style_error(text), _style_error(last_line(text)),
                                   usage->exit_code()};
    }
    if (!is_user_facing(last)) return std::nullopt;
    std::vector<std::exception_ptr> sequence;
    if (is_stop(last)) {
        // For a stop or a warning the rest of the chain is left out of the message.
        sequence = {last};
    } else if (const auto* wrapped = error_cast<WrappedAsUserError>(last)) {
        // The wrapper gives way to the chain of the exception it holds: if the chain is A, W and W
        // holds B, whose chain is just B, the sequence is A, B.
        sequence.assign(chain.begin(), chain.end() - 1);
        for (const std::exception_ptr& e : get_nested_exceptions_by_cause(wrapped->exception())) {
            sequence.push_back(e);
        }
    } else {
        sequence = chain;
    }
    std::string text = _ExceptionFormatter().format(sequence);
    return ErrMsgLogMsgAndCode{text, text, exit_code::failure};
}

Value handle_user_error(const std::exception_ptr& exc, const Logging::Logger* logger) {
    std::optional<ErrMsgLogMsgAndCode> reported = get_err_msg_log_msg_and_code(exc);
    // Logging has to come before the throw below. An exception without a report is still logged,
    // by its plain text.
    if (logger != nullptr) {
        std::string text = reported ? reported->log_msg : error_text(exc);
        if (!text.empty() && logger->isEnabledFor(Logging::ERROR)) {
            // The exception's details are attached only when the logger lets DEBUG records
            // through; otherwise the message stands alone.
            if (logger->isEnabledFor(Logging::DEBUG)) {
                logger->error(text, Logging::exc_info(exc));
            } else {
                logger->error(text);
            }
        }
    }
    if (reported) {
        if (!reported->err_msg.empty()) {
            stdout_stream().write_line(reported->err_msg);
            stdout_stream().flush();
        }
        // With the debug flag set, even a reported error does not end in ExitRequest, and control
        // goes back to the caller.
        if (!debug_ctx.debug()) throw ExitRequest(reported->code);
    }
    return Value();
}

}  // namespace Core::CmdLine
