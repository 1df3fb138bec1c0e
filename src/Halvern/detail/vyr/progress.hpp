#pragma once
/// The progress front end: a progress bar whose caption is indented like
/// the echoed text around it, shown only when the work lasts longer than a
/// delay, not drawn in quiet mode, and removed when the work ends unless
/// the caller asks it to stay.
///
///     ProgressCtx bar("Getting file info...", files.size());
///     for (const auto& file : files) {
///         Core::check_user_break();
///         ...
///         bar.update({.advance = 1});
///     }                                   // stops here, also on failure
///
///     progress_ctx("Decompressing...", total_bytes, [&](const UpdateProgressFunction& update) {
///         unpack(archive, update);        // calls update({.advance = bytes})
///     }, {.display = {.transient = false}});
///
///     for (const auto& item : delayed_track(items, "Hashing...")) { ... }

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Core/progress_display.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/echo_state.hpp"

namespace Halvern::detail::vyr {

/// How a caller reports progress: `total`, `completed`, `advance`,
/// `description`, `visible` and `refresh` (false unless given), each
/// optional.
using UpdateProgressFunction = std::function<void(const Core::ProgressUpdate&)>;

/// Accepts any arguments and does nothing: the update function where no
/// display exists. The type is named so that call traces name it too.
struct DummyProgressUpdate {
    template <class... Args>
    void operator()(Args&&...) const noexcept {}
};
inline constexpr DummyProgressUpdate _dummy_progress_update{};

/// A console that writes through `state` and asks it about the terminal;
/// the display puts its lines in place itself.
Core::ProgressConsole echo_state_console(EchoState& state);

/// The settings of a progress scope.
struct ProgressCtxOptions {
    /// Seconds before the bar shows; absent or 0: at once.
    std::optional<double> delay = 1.0;
    /// The clock of the delay; empty: the display's.
    Core::ProgressClock get_time{};
    /// Further display settings: `transient` (on unless given), `disable`
    /// (the quiet flag unless given), `console` (the calling thread's echo
    /// state unless given), ...
    Core::ProgressSettings display{};
};

/// A progress scope: a started display with one task, the caption after
/// the calling thread's echo indentation; stopped when the scope goes,
/// which removes a transient display. Redrawn only at update calls.
class ProgressCtx {
  public:
    ProgressCtx(std::string caption, int64_t total, ProgressCtxOptions options = {});
    ~ProgressCtx();
    ProgressCtx(const ProgressCtx&) = delete;
    ProgressCtx& operator=(const ProgressCtx&) = delete;

    /// Reports progress; redraws unless `refresh` is false. While the delay
    /// is pending the clock is read, and once more than the delay has
    /// passed the task becomes visible.
    void update(const Core::ProgressUpdate& update);
    /// `update` as a function, valid while the scope lasts.
    UpdateProgressFunction update_function();

    Core::Progress& display() noexcept { return *display_; }

  private:
    std::unique_ptr<Core::Progress> display_;
    Core::TaskID task_ = 0;
    std::optional<Core::ProgressDelay> delay_;
};

/// Runs `body` with the update function of a progress scope and gives its
/// result; the display stops when the body ends, also by a failure, which
/// then travels on.
template <class Body>
decltype(auto) progress_ctx(std::string caption, int64_t total, Body&& body,
                            ProgressCtxOptions options = {}) {
    ProgressCtx scope(std::move(caption), total, std::move(options));
    return std::forward<Body>(body)(scope.update_function());
}

/// The display settings completed for the calling thread: the console of
/// its echo state unless one is given, drawing live on standard output
/// (which keeps the drawing below whatever else it prints meanwhile).
Core::ProgressSettings with_echo_console(Core::ProgressSettings settings);

/// The quiet flag of the run (`-q`), which silences every display.
bool quiet_flag();

/// `Core::delayed_track` with the description (default "Working...") after
/// the calling thread's echo indentation, drawn through its echo state and
/// silent in quiet mode.
template <std::ranges::input_range R>
auto delayed_track(R&& sequence, std::optional<std::string> description = std::nullopt,
                   Core::TrackSettings settings = {}) {
    settings.description = echo_indent.str() + description.value_or("Working...");
    settings.display = with_echo_console(std::move(settings.display));
    settings.quiet = quiet_flag();
    return Core::delayed_track(std::forward<R>(sequence), std::move(settings));
}

}  // namespace Halvern::detail::vyr
