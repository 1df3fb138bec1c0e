#pragma once
/// `LogRecord`: one event of a log call, with the standard fields and the
/// fields that filters or the call's `extra` add.
///
/// A record lives for the duration of the log call that made it; handlers
/// work on it synchronously. Text fields that come from the call (the logger
/// name, the message template, the source location) are views of storage
/// that outlives the call.

#include <cstdint>
#include <exception>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/value.hpp"

namespace Core::Logging {

class LogRecord {
  public:
    /// A record of the current moment on the current thread.
    LogRecord(std::string_view name, int level, std::string_view msg, std::span<const Value> args,
              const std::source_location& where, std::exception_ptr exc_info = nullptr,
              std::string stack_info = {});
    // Views inside a record point into the record itself.
    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    // The standard fields.
    std::string_view name;         ///< the logger's name
    int levelno;                   ///< the level number
    std::string_view levelname;    ///< the level name ("WARNING", "Level 15")
    std::string_view pathname;     ///< the source file of the log call
    int lineno;                    ///< the source line of the log call
    double created;                ///< seconds since the epoch
    std::int64_t created_ns;       ///< the same in nanoseconds
    double msecs;                  ///< the milliseconds part of `created`
    double relativeCreated;        ///< milliseconds since the logging layer started
    std::uint64_t thread;          ///< the operating system's id of the thread
    std::string_view threadName;   ///< "MainThread", "Thread-N" or a name set with set_thread_name
    std::uint64_t process;         ///< the process id
    std::string_view processName;  ///< "MainProcess"
    std::exception_ptr exc_info;   ///< an attached failure, or null
    std::string exc_text;          ///< the failure's description, cached by the formatter
    std::string stack_info;        ///< the call stack when the call asked for it
    std::string message;           ///< the formatted message, set by the formatter
    std::string asctime;           ///< the time stamp, set by formatters that use it

    /// The message template (before its arguments are applied).
    std::string_view msg() const noexcept { return msg_; }
    /// Replaces the message template.
    void set_msg(std::string text);
    /// The message arguments.
    std::span<const Value> args() const noexcept { return args_; }
    void set_args(std::vector<Value> args);

    /// The base name of `pathname`.
    std::string_view filename() const noexcept;
    /// `filename` without its extension.
    std::string_view module() const noexcept;
    /// The bare name of the calling function ("extract", "operator()").
    std::string_view funcName() const noexcept;
    /// The calling function's full signature as the compiler names it.
    std::string_view function_signature() const noexcept { return function_; }

    /// The message template with its arguments applied ("%" rules); the
    /// template itself when there are no arguments.
    std::string getMessage() const;

    /// Sets a field that is not a standard one (filters, `extra`). Fails with
    /// KeyError "Attempt to overwrite 'msg' in LogRecord" for a standard name.
    void set_field(std::string_view field, Value value);
    /// A field set with `set_field`, or null.
    const Value* field(std::string_view field) const noexcept;
    /// The fields set with `set_field`, in the order they were first set.
    const std::vector<std::pair<std::string, Value>>& fields() const noexcept { return fields_; }

    /// Any field, standard or added, as a value. Fails with KeyError (the
    /// field name's representation) when the record has no such field.
    Value get(std::string_view field) const;
    bool has(std::string_view field) const noexcept;
    /// Whether `field` names a standard field.
    static bool is_standard_field(std::string_view field) noexcept;

  private:
    std::string_view msg_;
    std::string msg_storage_;
    std::span<const Value> args_;
    std::vector<Value> args_storage_;
    std::string_view function_;
    std::string levelname_storage_;
    std::vector<std::pair<std::string, Value>> fields_;
};

/// Names the current thread for the records it makes (`threadName`).
void set_thread_name(std::string name);

}  // namespace Core::Logging
