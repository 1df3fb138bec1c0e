#pragma once
/// `echo_indent`: the indentation of echoed text. Each scope entered indents
/// everything echoed inside it by one more step; the depth is counted per
/// thread, the step text and the on/off switch are shared by the process.
///
///     echo("Extracting");
///     {
///         auto nested = echo_indent.scope();
///         echo("file.dll");           // "    file.dll"
///     }                               // back one step, also on failure
///     echo_indent();                  // the calling thread's level: 0

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "Core/Logging/LoggingScope.hpp"
#include "Halvern/detail/vyr/line_prefix.hpp"

namespace Halvern::detail::vyr {

class EchoIndent final : public LinePrefix {
  public:
    EchoIndent() = default;
    EchoIndent(const EchoIndent&) = delete;
    EchoIndent& operator=(const EchoIndent&) = delete;

    /// Raises the calling thread's level by one.
    void enter();
    /// Lowers the calling thread's level by one; AssertionError at level 0.
    void leave();

    /// The calling thread's level counter (unset until first used; reading
    /// it as a number sets it to 0).
    Core::Logging::Level& level() const;

    /// Whether new lines are indented at all; true at start.
    bool on() const noexcept { return on_.load(std::memory_order_relaxed); }
    void set_on(bool on) noexcept { on_.store(on, std::memory_order_relaxed); }
    /// The same flag as the object's truth value.
    explicit operator bool() const override { return on(); }

    /// The text of one step, four spaces at start.
    std::string indent() const;

    /// The call form: a given `indent` becomes the step text for the whole
    /// process. Then a given `value` becomes the calling thread's level and
    /// nothing is returned (AssertionError once the level has been read as
    /// a number or changed in this thread); without `value` the current
    /// level is returned.
    std::optional<int> operator()(std::optional<int> value = std::nullopt,
                                  std::optional<std::string> indent = std::nullopt);

    /// The step text repeated `level` times, whatever `on` says.
    std::string str() const override;
    /// "EchoIndent of {level} * {indent!r}".
    std::string repr() const;

    /// Entered on construction, left on destruction.
    class Entered {
      public:
        explicit Entered(EchoIndent& indent) : indent_(indent) { indent_.enter(); }
        ~Entered() { indent_.leave(); }
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;
        /// The entered object itself.
        EchoIndent& indent() const noexcept { return indent_; }

      private:
        EchoIndent& indent_;
    };

    /// Enters one level deeper until the returned object goes.
    [[nodiscard]] Entered scope() { return Entered(*this); }

  private:
    std::atomic<bool> on_{true};
    mutable std::mutex indent_mutex_;
    std::string indent_ = "    ";
};

/// The one instance of the process.
extern EchoIndent echo_indent;

/// The text form of `indent` (`indent.str()`).
std::string to_string(const EchoIndent& indent);

}  // namespace Halvern::detail::vyr
