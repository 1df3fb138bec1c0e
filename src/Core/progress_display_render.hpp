#pragma once
// Drawing of one progress task as a line of five columns: description,
// spinner, bar, progress with speed, and time remaining (elapsed once
// finished), fitted to a width. Private to the progress display.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Core::detail {

/// What a task line shows at one moment.
struct TaskView {
    /// The description, already rendered from markup.
    std::string description;
    std::optional<double> total;
    double completed = 0;
    /// Seconds since the task began (until it finished, when finished).
    double elapsed = 0;
    /// Steps per second; absent while unknown.
    std::optional<double> speed;
    bool finished = false;
};

/// The look of the bar and progress columns.
struct TaskLineLook {
    std::string style = "bar.back";
    std::string complete_style = "bar.complete";
    std::string finished_style = "bar.finished";
    std::string pulse_style = "bar.pulse";
    /// The bar's fixed width; absent: the bar takes the room the line leaves.
    std::optional<int64_t> bar_width;
    bool show_speed = true;
};

/// The task's line, at most `width` terminal cells wide.
std::string render_task_line(const TaskView& task, const TaskLineLook& look, int64_t width);

/// The bar alone, `width` cells wide.
std::string render_bar(const TaskView& task, const TaskLineLook& look, int64_t width);

/// Whole seconds as "H:MM:SS" (parts of a second dropped); absent as "-:--:--".
std::string format_duration(std::optional<double> seconds);

/// A number with an SI prefix and one decimal from 1000 on ("12.5k", "3.0M").
std::string format_si(double value);

/// `text` (which may hold escape sequences) cut to `cells` terminal cells;
/// a cut text ends with "…" and, when styled, the reset sequence.
std::string crop_cells(std::string_view text, int64_t cells);

}  // namespace Core::detail
