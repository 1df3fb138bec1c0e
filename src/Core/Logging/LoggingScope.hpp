#pragma once
/// Per-thread nesting counters: `Level`, and `LoggingScope`, which raises the
/// calling thread's level of a record field while work runs inside it.
///
///     {
///         auto nested = logging_scope.scope();   // level + 1 in this thread
///         log.info("inner");                     // indented one step more
///     }                                          // level - 1, also on failure

#include <optional>
#include <source_location>
#include <string>

namespace Core::Logging {

/// A counter that is unset until first used.
class Level {
  public:
    /// Adds `n` (the counter starts at 0 when unset).
    Level& operator+=(int n);
    /// Subtracts `n`; fails with AssertionError when the counter is unset.
    Level& operator-=(int n);
    /// The value (the counter starts at 0 when unset).
    int value();
    explicit operator int() { return value(); }
    /// Sets the counter; fails with AssertionError when it is set already.
    void set(int value);
    /// Sets the counter to 0 when it is unset.
    void ensure_initialized();
    bool is_set() const noexcept { return value_.has_value(); }

  private:
    std::optional<int> value_;
};

/// A nesting scope of one record field. All scopes of the same field share
/// the calling thread's level of that field.
class LoggingScope {
  public:
    /// `identifier` names the scope in its debug messages.
    LoggingScope(std::string record_field, std::string identifier);

    const std::string& record_field() const noexcept { return record_field_; }
    const std::string& identifier() const noexcept { return identifier_; }

    /// The calling thread's level of the scope's record field.
    Level& level() const;

    /// Raises the level by 1; logs "entered %s at %s: %d" (identifier, file,
    /// line of `where`) at DEBUG on "Core.Logging.LoggingScope" first.
    void enter(std::source_location where = std::source_location::current()) const;
    /// Lowers the level by 1 and logs "left %s" at DEBUG; fails with
    /// AssertionError when the level is not above 0.
    void leave() const;

    /// The current level of the calling thread.
    int operator()() const;
    /// Sets the calling thread's level; fails with AssertionError when it is
    /// set already.
    void operator()(int value) const;

    /// Entered on construction, left on destruction.
    class Entered {
      public:
        explicit Entered(const LoggingScope& scope,
                         std::source_location where = std::source_location::current());
        ~Entered();
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;
        const LoggingScope& scope() const noexcept { return scope_; }

      private:
        const LoggingScope& scope_;
    };

    /// Enters the scope until the returned object goes.
    [[nodiscard]] Entered scope(
        std::source_location where = std::source_location::current()) const {
        return Entered(*this, where);
    }

  private:
    std::string record_field_;
    std::string identifier_;
};

}  // namespace Core::Logging
