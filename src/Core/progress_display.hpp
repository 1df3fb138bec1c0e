#pragma once
/// The progress display: a live display on the terminal that shows each
/// task as one line of five columns (description, spinner, bar, progress
/// with speed, time remaining or elapsed), redrawn in place with a carriage
/// return and erase-in-line, fitted to the terminal width.
///
///     auto display = progress({.transient = true});
///     {
///         auto live = display->scope();                 // starts, stops on every way out
///         TaskID task = display->add_task("Copying...", 3);
///         for (...) {
///             check_user_break();
///             display->update(task, {.advance = 1, .refresh = true});
///         }
///     }
///
///     for (const auto& file : delayed_track(files, {.description = "Hashing..."})) { ... }
///
/// Nothing is drawn when the display is disabled. When the console is no
/// terminal nothing is drawn live; a display that stays on screen prints
/// its final lines once when it stops.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "Core/progress_display_render.hpp"

namespace Core {

class ConsoleStream;

/// A clock giving seconds.
using ProgressClock = std::function<double()>;

/// Where a display draws.
struct ProgressConsole {
    /// Writes text at once (no buffering between calls).
    std::function<void(std::string_view)> write;
    /// Whether the console is a terminal, where drawing happens live.
    std::function<bool()> is_terminal;
    /// The width in columns.
    std::function<int64_t()> width;
    /// The console's clock.
    ProgressClock get_time;
    /// Optional: the stream on which the live drawing lands, which keeps it
    /// below other output written to it meanwhile (`show_live`). Without it
    /// the display puts its lines in place itself, through `write`.
    ConsoleStream* live = nullptr;
};

/// Standard output: the prepared stream (also for the live drawing), its
/// terminal flag, the console width and a steady clock.
ProgressConsole default_progress_console();

/// Changes to a task; every field is optional.
struct ProgressUpdate {
    /// The new total.
    std::optional<double> total{};
    /// The amount done so far.
    std::optional<double> completed{};
    /// Added to the amount done.
    std::optional<double> advance{};
    /// The new description (console markup).
    std::optional<std::string> description{};
    std::optional<bool> visible{};
    /// Redraw now.
    std::optional<bool> refresh{};
};

/// The settings of a display.
struct ProgressSettings {
    /// Redraw on a timer while started; absent: off (redrawn when asked).
    std::optional<bool> auto_refresh{};
    /// Absent: `default_progress_console()`.
    std::optional<ProgressConsole> console{};
    /// Remove the lines when the display stops; absent: off.
    std::optional<bool> transient{};
    /// The display's clock; empty: the console's.
    ProgressClock get_time{};
    /// Timer redraws per second; absent or 0: 10.
    std::optional<double> refresh_per_second{};
    /// Draw nothing at all; absent: off.
    std::optional<bool> disable{};
    /// Theme styles of the bar.
    std::string style = "bar.back";
    std::string complete_style = "bar.complete";
    std::string finished_style = "bar.finished";
    std::string pulse_style = "bar.pulse";
    /// The bar's width; absent: the room the line leaves.
    std::optional<int64_t> width{};
    /// Show the speed in the progress column.
    bool show_speed = true;
};

using TaskID = size_t;

class Progress {
  public:
    explicit Progress(ProgressSettings settings = {});
    /// Stops the display when it is still started.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    /// Starts the live display (and its timer with automatic refresh).
    void start();
    /// Stops it: a transient display removes its lines, another one leaves
    /// its last drawing (or prints its final lines when not on a terminal).
    /// Does nothing when not started.
    void stop();
    bool started() const;

    /// Started on construction, stopped on destruction.
    class Started {
      public:
        explicit Started(Progress& display) : display_(display) { display_.start(); }
        ~Started();
        Started(const Started&) = delete;
        Started& operator=(const Started&) = delete;

      private:
        Progress& display_;
    };
    /// Starts the display until the returned object goes.
    [[nodiscard]] Started scope() { return Started(*this); }

    /// Adds a task; a description with bad markup fails with MarkupError.
    TaskID add_task(std::string description, std::optional<double> total = 100.0,
                    double completed = 0, bool visible = true);
    /// Changes a task; with `refresh` the display is redrawn at once.
    void update(TaskID task, const ProgressUpdate& update);
    /// Redraws the display now (when started and drawing live).
    void refresh();

    size_t task_count() const;
    /// The display's clock.
    double get_time() const;
    /// Timer redraws per second in force.
    double refresh_per_second() const noexcept;
    const ProgressSettings& settings() const noexcept { return settings_; }

    /// The line of a task as it would be drawn now at `width` columns.
    std::string render_task(TaskID task, int64_t width) const;

  private:
    struct Task;

    detail::TaskLineLook look() const;
    std::vector<std::string> visible_lines_locked(int64_t width) const;
    void draw_locked();
    void erase_locked();
    void write(std::string_view text) const;
    void timer_loop();

    ProgressSettings settings_;
    ProgressConsole console_;
    bool live_ = false;  // drawing in place on a terminal

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Task>> tasks_;
    bool started_ = false;
    size_t lines_drawn_ = 0;
    bool cursor_hidden_ = false;

    std::condition_variable timer_wakeup_;
    bool timer_stop_ = false;
    std::thread timer_;
};

/// Builds a display with the five columns from `settings`; not started.
std::unique_ptr<Progress> progress(ProgressSettings settings = {});

/// The delay rule of a delayed display: a task stays hidden until more than
/// `delay` seconds have passed since the rule was made, as read from
/// `clock`. Once it has passed, the clock is no longer read.
class ProgressDelay {
  public:
    /// Reads the start time from `clock`; a delay that is absent or 0 means
    /// no delay.
    ProgressDelay(ProgressClock clock, std::optional<double> delay);
    /// Whether the delay is still pending.
    bool pending() const noexcept { return delay_.has_value(); }
    /// While pending, reads the clock; true exactly once: when more than
    /// the delay has passed (then the delay is dropped).
    bool check();

  private:
    ProgressClock clock_;
    std::optional<double> delay_;
    double start_ = 0;
};

/// The settings of `delayed_track`.
struct TrackSettings {
    std::string description = "Working...";
    /// Absent: the sequence's size when it has one.
    std::optional<double> total{};
    /// A display to use, which must hold no task yet; null: one is built
    /// from `display`, with `disable` following `quiet`, `auto_refresh`
    /// and `transient` on, unless given.
    Progress* progress = nullptr;
    /// The clock of the delay; empty: the display's.
    ProgressClock get_time{};
    /// Seconds between updates of the shown count.
    double update_period = 0.1;
    /// Seconds before the bar shows; absent or 0: at once.
    std::optional<double> delay = 1.0;
    ProgressSettings display{};
    /// The caller's quiet setting: a display built here draws nothing when
    /// it is set, unless `display.disable` says otherwise.
    bool quiet = false;
};

namespace detail {

/// One walk through a tracked sequence, from the first item asked for to
/// the end; stops its display on every way out.
class TrackRun {
  public:
    explicit TrackRun(TrackSettings settings) : settings_(std::move(settings)) {}
    ~TrackRun();
    TrackRun(const TrackRun&) = delete;
    TrackRun& operator=(const TrackRun&) = delete;

    /// Builds and starts the display and adds the task.
    void start(std::optional<double> size);
    /// Before an item goes to the consumer: the delay rule.
    void before_item();
    /// After the consumer has had an item: one step.
    void after_item();
    /// After the last item: the task visible, the count complete, the
    /// display stopped.
    void finish();

  private:
    void push_count();

    TrackSettings settings_;
    std::unique_ptr<Progress> owned_;
    Progress* display_ = nullptr;
    TaskID task_ = 0;
    std::optional<ProgressDelay> delay_;
    double count_ = 0;
    double pushed_count_ = 0;
    double last_push_ = 0;
    bool running_ = false;
};

}  // namespace detail

/// A sequence with the items of `sequence`, produced lazily, that shows a
/// progress bar while it is consumed (see `delayed_track`).
template <std::ranges::input_range R>
class DelayedTrack {
    using View = std::views::all_t<R>;
    using Base = std::ranges::iterator_t<View>;
    using End = std::ranges::sentinel_t<View>;

  public:
    DelayedTrack(R&& sequence, TrackSettings settings)
        : view_(std::views::all(std::forward<R>(sequence))),
          run_(std::make_unique<detail::TrackRun>(std::move(settings))) {}

    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::ranges::range_value_t<View>;
        using difference_type = std::ptrdiff_t;
        using reference = std::ranges::range_reference_t<View>;

        iterator() = default;
        iterator(Base current, End end, detail::TrackRun* run)
            : current_(std::move(current)), end_(std::move(end)), run_(run) {
            arrive();
        }
        reference operator*() const { return *current_; }
        iterator& operator++() {
            run_->after_item();
            ++current_;
            arrive();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& it, std::default_sentinel_t) {
            return it.current_ == it.end_;
        }

      private:
        void arrive() {
            if (current_ == end_) {
                run_->finish();
            } else {
                run_->before_item();
            }
        }
        Base current_{};
        End end_{};
        detail::TrackRun* run_ = nullptr;
    };

    /// Starts the walk: builds and starts the display.
    iterator begin() {
        std::optional<double> size;
        if constexpr (std::ranges::sized_range<View>)
            size = static_cast<double>(std::ranges::size(view_));
        run_->start(size);
        return iterator(std::ranges::begin(view_), std::ranges::end(view_), run_.get());
    }
    std::default_sentinel_t end() const { return {}; }

  private:
    View view_;
    std::unique_ptr<detail::TrackRun> run_;
};

/// Tracks `sequence`: nothing happens until the first item is asked for;
/// then a display with one task is started (hidden for `delay` seconds),
/// counts one step per item and is stopped when the walk ends, also when
/// the consumer stops early or a failure passes through. After the last
/// item the task is made visible, so a display that stays on screen ends
/// with its finished bar.
template <std::ranges::input_range R>
DelayedTrack<R> delayed_track(R&& sequence, TrackSettings settings = {}) {
    return DelayedTrack<R>(std::forward<R>(sequence), std::move(settings));
}

}  // namespace Core
