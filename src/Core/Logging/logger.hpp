#pragma once
/// `Logger`: the process-wide tree of loggers named with dotted names under
/// a root. A record goes to the handlers of its logger and, while
/// `propagate` is set, to those of each ancestor.
///
///     auto& log = get_logger("Core.App.config");
///     log.info("read %d values from %s", count, path);
///     log.error("failed", exc_info(error));
///     log.debug([&](const LogCall& emit) { emit("%s", expensive_dump()); });
///
/// A log call captures the caller's source location. Its message is a text
/// with "%" placeholders (applied only when arguments are given) or a message
/// function, which runs only when the level is enabled and may make any
/// number of records through the `LogCall` it receives. Arguments of any
/// kind that `Core::Value` takes are accepted, as are std::filesystem::path
/// and types with a `to_value(const T&)` found by argument-dependent lookup.
/// `exc_info(...)`, `stack_info` and `extra(...)` among the arguments are the
/// call's settings, not message arguments.

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Core/Logging/levels.hpp"
#include "Core/Logging/snapshot_list.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/value.hpp"

namespace Core::Logging {

class Filter;
class Handler;
class LogRecord;
class Logger;
class LogCall;

/// Attaches a failure to the records of a call; the formatter appends its
/// description.
struct ExcInfo {
    std::exception_ptr error;
};
/// The failure being handled, or `error`.
inline ExcInfo exc_info(std::exception_ptr error = std::current_exception()) {
    return {std::move(error)};
}

/// Asks for the current call stack in the records of a call.
struct StackInfo {
    bool enabled = true;
};
inline constexpr StackInfo stack_info{};

/// Fields to add to the records of a call; a standard field name is refused.
struct Extra {
    Mapping fields;
};
inline Extra extra(Mapping fields) { return {std::move(fields)}; }

/// The settings of one log call.
struct LogSettings {
    std::exception_ptr exc_info;
    bool stack_info = false;
    const Mapping* extra = nullptr;
};

/// The message of a log call: a text or a message function, with the
/// source location of the call. Made implicitly from either.
class Message {
  public:
    template <class T>
    requires std::is_convertible_v<const T&, std::string_view> Message(
        const T& text, std::source_location where = std::source_location::current())
    noexcept : text_(text), where_(where) {}

    /// A message function: called with the bound log call, or with the bound
    /// log call and the message arguments.
    template <class F>
    requires(!std::is_convertible_v<const F&, std::string_view> &&
             (std::is_invocable_v<F&, const LogCall&> ||
              std::is_invocable_v<F&, const LogCall&, std::span<const Value>>))
        Message(F&& function, std::source_location where = std::source_location::current())
    noexcept
        : function_(const_cast<void*>(static_cast<const void*>(std::addressof(function)))),
          call_(&call<std::remove_reference_t<F>>),
          where_(where) {}

    bool is_function() const noexcept { return call_ != nullptr; }
    std::string_view text() const noexcept { return text_; }
    const std::source_location& where() const noexcept { return where_; }
    /// Runs the message function.
    void invoke(const LogCall& log, std::span<const Value> args) const {
        call_(function_, log, args);
    }

  private:
    template <class F>
    static void call(void* function, const LogCall& log, std::span<const Value> args);

    std::string_view text_;
    void* function_ = nullptr;
    void (*call_)(void*, const LogCall&, std::span<const Value>) = nullptr;
    std::source_location where_;
};

namespace detail {

template <class T>
inline constexpr bool is_setting_v = std::is_same_v<std::remove_cvref_t<T>, ExcInfo> ||
                                     std::is_same_v<std::remove_cvref_t<T>, StackInfo> ||
                                     std::is_same_v<std::remove_cvref_t<T>, Extra>;

template <class... Args>
inline constexpr std::size_t value_count_v = (std::size_t{0} + ... + (is_setting_v<Args> ? 0 : 1));

template <class T>
concept HasToValue = requires(const T& v) {
    { to_value(v) } -> std::convertible_to<Value>;
};

/// Fails with TypeError: a message function that takes no arguments got some.
[[noreturn]] void message_function_takes_no_arguments(std::size_t count);

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

}  // namespace detail

/// A log argument as a value.
template <class T>
Value to_log_value(T&& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::filesystem::path>) {
        return Value(Platform::path_value(v));
    } else if constexpr (detail::is_optional<U>::value) {
        return v ? to_log_value(*std::forward<T>(v)) : Value();
    } else if constexpr (std::is_constructible_v<Value, T>) {
        return Value(std::forward<T>(v));
    } else if constexpr (detail::HasToValue<U>) {
        return Value(to_value(v));
    } else {
        static_assert(detail::HasToValue<U>, "a log argument must convert to Core::Value");
    }
}

namespace detail {

/// The message arguments and settings of one call, on the stack.
template <std::size_t N>
struct LogArguments {
    std::array<Value, N> values;
    std::size_t next = 0;
    LogSettings settings;

    template <class T>
    void add(T&& a) {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, ExcInfo>) {
            settings.exc_info = a.error;
        } else if constexpr (std::is_same_v<U, StackInfo>) {
            settings.stack_info = a.enabled;
        } else if constexpr (std::is_same_v<U, Extra>) {
            settings.extra = &a.fields;
        } else {
            values[next++] = to_log_value(std::forward<T>(a));
        }
    }
};

}  // namespace detail

/// A log call bound to its logger, level, settings and source location;
/// what a message function receives. Each use makes one record.
class LogCall {
  public:
    LogCall(const Logger& logger, int level, const LogSettings& settings,
            const std::source_location& where) noexcept
        : logger_(logger), level_(level), settings_(settings), where_(where) {}

    template <class... Args>
    void operator()(std::string_view msg, Args&&... args) const;

    const Logger& logger() const noexcept { return logger_; }
    int level() const noexcept { return level_; }

  private:
    const Logger& logger_;
    int level_;
    const LogSettings& settings_;
    const std::source_location& where_;
};

class Logger {
  public:
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    const std::string& name() const noexcept { return name_; }

    /// The logger's own level; NOTSET defers to the ancestors.
    int level() const noexcept { return level_.load(std::memory_order_relaxed); }
    void setLevel(int level);
    /// A level name or number (see `check_level`).
    void setLevel(const Value& level);
    /// The level of the nearest logger, this one or an ancestor, whose level
    /// is not NOTSET; NOTSET when there is none.
    int getEffectiveLevel() const noexcept {
        return effective_level_.load(std::memory_order_relaxed);
    }
    /// Whether a record of `level` would be made: the logger is not disabled
    /// and `level` is at least the effective level.
    bool isEnabledFor(int level) const noexcept {
        return level >= effective_level_.load(std::memory_order_relaxed) &&
               !disabled.load(std::memory_order_relaxed);
    }

    /// The nearest existing ancestor; null for the root.
    Logger* parent() const noexcept { return parent_.load(std::memory_order_acquire); }
    /// The logger named this one's name, a dot and `suffix`.
    Logger& getChild(std::string_view suffix) const;

    void addHandler(std::shared_ptr<Handler> handler);
    void removeHandler(const std::shared_ptr<Handler>& handler);
    void clearHandlers();
    const std::vector<std::shared_ptr<Handler>>& handlers() const noexcept {
        return handlers_.get();
    }
    /// Whether this logger or, while propagating, an ancestor has handlers.
    bool hasHandlers() const noexcept;

    void addFilter(std::shared_ptr<const Filter> filter);
    void removeFilter(const std::shared_ptr<const Filter>& filter);
    void clearFilters();
    const std::vector<std::shared_ptr<const Filter>>& filters() const noexcept {
        return filters_.get();
    }

    /// Whether records go on to the ancestors' handlers.
    std::atomic<bool> propagate{true};
    /// A disabled logger makes no records.
    std::atomic<bool> disabled{false};

    template <class... Args>
    void debug(Message msg, Args&&... args) const {
        log(DEBUG, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void info(Message msg, Args&&... args) const {
        log(INFO, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void warning(Message msg, Args&&... args) const {
        log(WARNING, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void error(Message msg, Args&&... args) const {
        log(ERROR, msg, std::forward<Args>(args)...);
    }
    template <class... Args>
    void critical(Message msg, Args&&... args) const {
        log(CRITICAL, msg, std::forward<Args>(args)...);
    }
    /// ERROR with the failure being handled attached (unless the arguments
    /// attach another one).
    template <class... Args>
    void exception(Message msg, Args&&... args) const {
        log(ERROR, msg, ExcInfo{std::current_exception()}, std::forward<Args>(args)...);
    }
    template <class... Args>
    void log(int level, Message msg, Args&&... args) const {
        if (!isEnabledFor(level)) return;
        detail::LogArguments<detail::value_count_v<Args...>> call;
        (call.add(std::forward<Args>(args)), ...);
        dispatch(level, msg, std::span<const Value>(call.values.data(), call.next), call.settings);
    }

    /// Runs a message function or makes one record of a text message; the
    /// level is not checked again. For adapters and `LogCall`.
    void dispatch(int level, const Message& msg, std::span<const Value> args,
                  const LogSettings& settings) const;
    /// Makes a record and hands it on.
    void make_record(int level, std::string_view msg, std::span<const Value> args,
                     const LogSettings& settings, const std::source_location& where) const;
    /// Passes the record through the logger's filters to the handlers.
    void handle(LogRecord& record) const;
    /// Hands the record to the handlers of this logger and its ancestors.
    void callHandlers(LogRecord& record) const;

  private:
    friend class LoggerTree;
    Logger(std::string name, Logger* parent);

    std::string name_;
    std::atomic<int> level_{NOTSET};
    std::atomic<int> effective_level_{NOTSET};
    std::atomic<Logger*> parent_;
    detail::SnapshotList<std::shared_ptr<Handler>> handlers_;
    detail::SnapshotList<std::shared_ptr<const Filter>> filters_;
};

/// The logger of a dotted name, made on first use; "" and "root" give the
/// root logger (level WARNING at start).
Logger& get_logger(std::string_view name);
Logger& root_logger();
/// The names of all loggers made so far except the root, sorted.
std::vector<std::string> logger_names();

/// Flushes and closes every handler that was ever added to a logger.
void shutdown();
/// The handlers ever added to a logger that still exist.
std::vector<std::shared_ptr<Handler>> known_handlers();

template <class... Args>
void LogCall::operator()(std::string_view msg, Args&&... args) const {
    detail::LogArguments<detail::value_count_v<Args...>> call;
    (call.add(std::forward<Args>(args)), ...);
    LogSettings settings = settings_;
    if (call.settings.exc_info) settings.exc_info = call.settings.exc_info;
    if (call.settings.stack_info) settings.stack_info = true;
    if (call.settings.extra) settings.extra = call.settings.extra;
    logger_.make_record(level_, msg, std::span<const Value>(call.values.data(), call.next),
                        settings, where_);
}

template <class F>
void Message::call(void* function, const LogCall& log, std::span<const Value> args) {
    F& f = *static_cast<F*>(function);
    if constexpr (std::is_invocable_v<F&, const LogCall&, std::span<const Value>>) {
        f(log, args);
    } else {
        if (!args.empty()) detail::message_function_takes_no_arguments(args.size());
        f(log);
    }
}

}  // namespace Core::Logging
