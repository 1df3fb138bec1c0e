/*
 * Keeps a list of tasks and shows them as progress lines, redrawn in place on a terminal or
 * printed once when the display stops elsewhere. Callers change tasks through add_task and update,
 * which record time samples, and a draw turns the visible tasks into lines. Between start and stop
 * an optional timer thread redraws; one mutex guards tasks and drawing state, and the methods
 * ending in _locked expect their caller to hold it. TrackRun drives a display for one walked
 * sequence: start, before_item and after_item around an item, then finish, with ProgressDelay
 * holding the line back at first.
 */
#include "Core/progress_display.hpp"

#include <chrono>
#include <deque>

#include "Core/TextTools/rich_format.hpp"
#include "Core/Win/console.hpp"
#include "Core/console_stream.hpp"
#include "Core/error.hpp"

namespace Core {
namespace {

constexpr double DEFAULT_REFRESH_PER_SECOND = 10;
// Speed is estimated over the samples of the last 30 seconds.
constexpr double SPEED_ESTIMATE_PERIOD = 30;
constexpr size_t MAX_SPEED_SAMPLES = 1000;

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string render_description(const std::string& description) {
    return TextTools::rich_format("[progress.description]" + description);
}

}  // namespace

// Because live is set, redraws on this console go through show_live and end_live; write then
// serves just the lines printed at the end when the output is no terminal.
ProgressConsole default_progress_console() {
    return ProgressConsole{
        .write =
            [](std::string_view text) {
                ConsoleStream& out = stdout_stream();
                auto hold = out.lock();
                out.write(text);
                out.flush();
            },
        .is_terminal = [] { return stdout_stream().is_terminal(); },
        .width = [] { return static_cast<int64_t>(Win::width()); },
        .get_time = steady_seconds,
        .live = &stdout_stream(),
    };
}

struct Progress::Task {
    std::string description;  // rendered
    std::optional<double> total;
    double completed = 0;
    bool visible = true;
    double start_time = 0;
    std::optional<double> finished_time;
    std::deque<std::pair<double, double>> samples;  // (time, completed)

    // Without a total a task is never finished; with a total of 0 it is finished from the start.
    bool finished() const { return total && completed >= *total; }

    void record(double now) {
        samples.emplace_back(now, completed);
        // Two samples survive however old they are, so a slow task still has a speed: updates at
        // 0, 40 and 80 seconds leave those at 40 and 80.
        while (samples.size() > MAX_SPEED_SAMPLES ||
               (samples.size() > 2 && now - samples.front().first > SPEED_ESTIMATE_PERIOD)) {
            samples.pop_front();
        }
        // The first moment of completion is kept through later updates, and forgotten when the
        // amount falls below the total again or the total grows past it.
        if (finished()) {
            if (!finished_time) finished_time = now;
        } else {
            finished_time.reset();
        }
    }

    detail::TaskView view(double now) const {
        detail::TaskView v;
        v.description = description;
        v.total = total;
        v.completed = completed;
        v.finished = finished();
        // The elapsed time stands still once the task is finished.
        v.elapsed = (finished_time ? *finished_time : now) - start_time;
        if (samples.size() >= 2) {
            double dt = samples.back().first - samples.front().first;
            // Samples (0 s, 0) and (5 s, 20) give 4 per second. With no time between them the
            // speed is left alone rather than divided by zero.
            if (dt > 0) v.speed = (samples.back().second - samples.front().second) / dt;
        }
        return v;
    }
};

Progress::Progress(ProgressSettings settings)
    : settings_(std::move(settings)),
      console_(settings_.console ? *settings_.console : default_progress_console()) {}

Progress::~Progress() {
    try {
        stop();
    } catch (...) {
        // A display that cannot be cleaned up has nowhere to report it.
    }
}

double Progress::get_time() const {
    return settings_.get_time ? settings_.get_time() : console_.get_time();
}

// An absent, zero or negative rate falls back to the default, so the timer's period 1 / rate is
// always positive.
double Progress::refresh_per_second() const noexcept {
    double rate = settings_.refresh_per_second.value_or(0);
    return rate > 0 ? rate : DEFAULT_REFRESH_PER_SECOND;
}

bool Progress::started() const {
    std::lock_guard guard(mutex_);
    return started_;
}

size_t Progress::task_count() const {
    std::lock_guard guard(mutex_);
    return tasks_.size();
}

void Progress::write(std::string_view text) const {
    if (!text.empty()) console_.write(text);
}

void Progress::start() {
    std::lock_guard guard(mutex_);
    if (started_) return;
    started_ = true;
    lines_drawn_ = 0;
    // Decided once per start: a disabled display or an output that is no terminal draws nothing
    // while it runs and needs no timer.
    live_ = !settings_.disable.value_or(false) && console_.is_terminal();
    if (live_ && settings_.auto_refresh.value_or(false)) {
        timer_stop_ = false;
        timer_ = std::thread([this] { timer_loop(); });
    }
}

void Progress::timer_loop() {
    const auto period = std::chrono::duration<double>(1.0 / refresh_per_second());
    std::unique_lock lock(mutex_);
    // The wait releases the mutex and gives false when the period runs out, which means redraw,
    // and true when stop has set the flag, which ends the thread.
    while (!timer_wakeup_.wait_for(lock, period, [this] { return timer_stop_; })) {
        try {
            draw_locked();
        } catch (...) {
            // A failed redraw on the timer is left for the next one.
        }
    }
}

void Progress::stop() {
    {
        // The flag is set under the mutex so the timer cannot miss it, but the mutex is released
        // before the join: the timer thread needs it to wake up and leave, and holding it here
        // would deadlock.
        std::lock_guard guard(mutex_);
        if (!started_) return;
        timer_stop_ = true;
    }
    timer_wakeup_.notify_all();
    if (timer_.joinable()) timer_.join();

    std::lock_guard guard(mutex_);
    if (!settings_.disable.value_or(false)) {
        const bool transient = settings_.transient.value_or(false);
        if (live_) {
            // Shows the final amounts, which may have changed since the last redraw. It works
            // because started_ is still true; draw_locked does nothing once that is cleared.
            if (!transient) draw_locked();
            if (console_.live != nullptr) {
                console_.live->end_live(!transient);
            } else {
                if (transient) {
                    erase_locked();
                } else if (lines_drawn_ > 0) {
                    // Moves past the last drawn line, so that later output does not continue on
                    // it.
                    write("\n");
                }
                if (cursor_hidden_) write(Win::CURSOR_SHOW);
                cursor_hidden_ = false;
            }
            lines_drawn_ = 0;
        } else if (!transient) {
            std::string text;
            for (const std::string& line : visible_lines_locked(console_.width()))
                text += line + "\n";
            write(text);
        }
    }
    started_ = false;
}

TaskID Progress::add_task(std::string description, std::optional<double> total, double completed,
                          bool visible) {
    auto task = std::make_unique<Task>();
    task->description = render_description(description);
    task->total = total;
    task->completed = completed;
    task->visible = visible;
    double now = get_time();
    task->start_time = now;
    // This first sample is the baseline from which the speed is measured.
    task->record(now);
    std::lock_guard guard(mutex_);
    tasks_.push_back(std::move(task));
    // The id is the task's index, so the first task has id 0.
    return tasks_.size() - 1;
}

void Progress::update(TaskID id, const ProgressUpdate& update) {
    std::optional<std::string> description;
    if (update.description) description = render_description(*update.description);
    // A change of text or visibility takes no sample, as it says nothing about speed.
    const bool amounts = update.total || update.completed || update.advance;
    const double now = amounts ? get_time() : 0;
    std::lock_guard guard(mutex_);
    if (id >= tasks_.size()) throw IndexError("No progress task " + std::to_string(id));
    Task& task = *tasks_[id];
    if (update.total) task.total = *update.total;
    if (update.completed) task.completed = *update.completed;
    // Applied after the absolute amount: completed 5 together with advance 2 gives 7.
    if (update.advance) task.completed += *update.advance;
    if (description) task.description = std::move(*description);
    if (update.visible) task.visible = *update.visible;
    if (amounts) task.record(now);
    if (update.refresh.value_or(false)) draw_locked();
}

void Progress::refresh() {
    std::lock_guard guard(mutex_);
    draw_locked();
}

std::string Progress::render_task(TaskID id, int64_t width) const {
    double now = get_time();
    std::lock_guard guard(mutex_);
    if (id >= tasks_.size()) throw IndexError("No progress task " + std::to_string(id));
    return detail::render_task_line(tasks_[id]->view(now), look(), width);
}

detail::TaskLineLook Progress::look() const {
    return {settings_.style,       settings_.complete_style, settings_.finished_style,
            settings_.pulse_style, settings_.width,          settings_.show_speed};
}

std::vector<std::string> Progress::visible_lines_locked(int64_t width) const {
    // One cell stays free, so that a full line never makes the terminal wrap.
    const int64_t fit = std::max<int64_t>(1, width - 1);
    // One reading of the clock serves all lines of a draw.
    const double now = settings_.get_time ? settings_.get_time() : console_.get_time();
    std::vector<std::string> lines;
    for (const auto& task : tasks_) {
        if (task->visible) lines.push_back(detail::render_task_line(task->view(now), look(), fit));
    }
    return lines;
}

void Progress::draw_locked() {
    if (!started_ || !live_) return;
    std::vector<std::string> lines = visible_lines_locked(console_.width());
    // With no visible task there may still be old lines on the screen; drawing is skipped just
    // when there are none of those either.
    if (lines.empty() && lines_drawn_ == 0) return;
    if (console_.live != nullptr) {
        console_.live->show_live(lines);
    } else {
        std::string text;
        if (!cursor_hidden_) {
            text += Win::CURSOR_HIDE;
            cursor_hidden_ = true;
        }
        // The number of lines drawn last time tells how far the new ones have to replace old
        // output.
        write(text + detail::redraw_in_place(lines_drawn_, lines));
    }
    lines_drawn_ = lines.size();
}

void Progress::erase_locked() {
    write(detail::erase_in_place(lines_drawn_));
    lines_drawn_ = 0;
}

Progress::Started::~Started() {
    try {
        display_.stop();
    } catch (...) {
        // Leaving the scope must not fail on top of what may be failing.
    }
}

std::unique_ptr<Progress> progress(ProgressSettings settings) {
    return std::make_unique<Progress>(std::move(settings));
}

// ProgressDelay

ProgressDelay::ProgressDelay(ProgressClock clock, std::optional<double> delay)
    : clock_(std::move(clock)) {
    // A delay of 0 counts as none, so nothing is pending from the start.
    if (delay && *delay != 0) delay_ = delay;
    start_ = clock_();
}

// Gives true a single time, at the first call after the delay has passed: with a delay of 3, a
// call at 3.0 seconds gives false, one at 3.5 gives true, and later ones give false.
bool ProgressDelay::check() {
    if (!delay_) return false;
    if (clock_() - start_ > *delay_) {
        delay_.reset();
        return true;
    }
    return false;
}

// delayed_track

namespace detail {

// Still running here means the walk ended before finish, by a break or an exception; the display
// is stopped without pushing the last count.
TrackRun::~TrackRun() {
    if (!running_) return;
    try {
        display_->stop();
    } catch (...) {
        // Stopping early must not fail on top of what ended the walk.
    }
}

void TrackRun::start(std::optional<double> size) {
    if (display_ != nullptr) throw AssertionError("A tracked sequence is walked once");
    if (settings_.progress != nullptr) {
        display_ = settings_.progress;
    } else {
        ProgressSettings display = settings_.display;
        // Settings the caller left open get values suited to a passing display; explicit ones win.
        if (!display.disable) display.disable = settings_.quiet;
        if (!display.auto_refresh) display.auto_refresh = true;
        if (!display.transient) display.transient = true;
        owned_ = progress(std::move(display));
        display_ = owned_.get();
    }
    ProgressClock clock = settings_.get_time;
    if (!clock) clock = [display = display_] { return display->get_time(); };
    delay_.emplace(std::move(clock), settings_.delay);
    // The task starts hidden while a delay is pending, and before_item reveals it later.
    task_ = display_->add_task(settings_.description, settings_.total ? settings_.total : size, 0,
                               !delay_->pending());
    // Checked after the task was added, so a count of 1 means the display held none before.
    if (display_->task_count() != 1) {
        throw AssertionError("A progress display for delayed_track must hold no task before");
    }
    display_->start();
    running_ = true;
    last_push_ = display_->get_time();
}

void TrackRun::before_item() {
    if (delay_->check()) display_->update(task_, {.visible = true});
}

void TrackRun::after_item() {
    ++count_;
    // Counts are passed on at most once per update period, which spares quick items the cost of an
    // update; finish pushes what is left.
    if (display_->get_time() - last_push_ >= settings_.update_period) push_count();
}

void TrackRun::push_count() {
    if (count_ != pushed_count_) display_->update(task_, {.completed = count_});
    pushed_count_ = count_;
    last_push_ = display_->get_time();
}

void TrackRun::finish() {
    if (!running_) return;
    push_count();
    // A walk shorter than the delay is still hidden here; revealing it lets a display that is not
    // transient show its final line.
    display_->update(task_, {.visible = true});
    // Cleared before the stop, so the destructor does not try again if stopping throws.
    running_ = false;
    display_->stop();
}

}  // namespace detail

}  // namespace Core
