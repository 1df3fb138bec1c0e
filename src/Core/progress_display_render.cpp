/*
 * Turns a snapshot of one task into one line of styled text. The line function builds the text
 * columns first, measures them in terminal cells, gives the bar the room that is left and crops
 * the joined line as a last guard. Nothing is remembered between calls: the spinner frame and the
 * pulse position are worked out from the task's elapsed time, so motion comes from redrawing with
 * a later snapshot.
 */
#include "Core/progress_display_render.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "Core/TextTools/detail/styled_text.hpp"
#include "Core/TextTools/detail/unicode.hpp"
#include "Core/TextTools/style.hpp"

namespace Core::detail {
namespace {

namespace tt = Core::TextTools::detail;

constexpr std::array<std::string_view, 10> SPINNER_FRAMES{"⠋", "⠙", "⠹", "⠸", "⠼",
                                                          "⠴", "⠦", "⠧", "⠇", "⠏"};
// Seconds per spinner frame, so the ten frames take 0.8 seconds for a turn.
constexpr double SPINNER_INTERVAL = 0.08;
constexpr std::string_view BAR = "━";
constexpr std::string_view HALF_BAR_RIGHT = "╸";
constexpr std::string_view HALF_BAR_LEFT = "╺";
constexpr int64_t PULSE_SIZE = 20;
// Holds only while the description can still give way; on a very narrow line the bar ends up
// shorter.
constexpr int64_t MIN_BAR_WIDTH = 10;

std::string styled(std::string_view style_name, std::string_view text) {
    if (text.empty()) return {};
    return TextTools::StyleResolver().resolve(style_name).render(text);
}

std::string repeat(std::string_view piece, int64_t count) {
    std::string out;
    for (int64_t i = 0; i < count; ++i) out += piece;
    return out;
}

// Whole numbers below 1e15 print without decimals, so 3 gives "3" and 2.5 gives "2.5". Infinite
// and NaN values take the second branch.
std::string format_count(double value) {
    char text[64];
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.1f", value);
    }
    return text;
}

std::string spinner(const TaskView& task) {
    // A blank instead of nothing keeps the column one cell wide.
    if (task.finished) return " ";
    // Negative time is raised to 0 first, because converting a negative double to an unsigned type
    // is undefined. At 1.0 seconds the quotient 12.5 becomes 12, which wraps to frame 2.
    auto frame = static_cast<size_t>(std::max(0.0, task.elapsed) / SPINNER_INTERVAL);
    return styled("progress.spinner", SPINNER_FRAMES[frame % SPINNER_FRAMES.size()]);
}

std::string progress_text(const TaskView& task, const TaskLineLook& look) {
    std::string completed = format_count(task.completed);
    std::string out;
    // With 5 done of 100 this gives "  5/100"; without a total only the count is shown.
    if (task.total) {
        std::string total = format_count(*task.total);
        // Padded to the total's width so that the line does not jitter.
        if (completed.size() < total.size())
            completed.insert(0, total.size() - completed.size(), ' ');
        out = styled("progress.download", completed + "/" + total);
    } else {
        out = styled("progress.download", completed);
    }
    if (look.show_speed) {
        std::string speed = task.speed ? format_si(*task.speed) + "/s" : "?/s";
        out += " " + styled("progress.data.speed", speed);
    }
    return out;
}

std::string time_text(const TaskView& task) {
    if (task.finished) return styled("progress.elapsed", format_duration(task.elapsed));
    std::optional<double> remaining;
    if (task.total && task.speed && *task.speed > 0) {
        // Rounded up, so that no time is shown as left over only once done.
        remaining = std::ceil(std::max(0.0, *task.total - task.completed) / *task.speed - 1e-9);
    }
    return styled("progress.remaining", format_duration(remaining));
}

}  // namespace

std::string format_duration(std::optional<double> seconds) {
    // The checks come before the integer conversion, which is undefined for NaN and infinity.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return "-:--:--";
    auto whole = static_cast<int64_t>(std::floor(*seconds));
    char text[48];
    // For 3725 seconds: 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "1:02:05". Hours are not
    // wrapped into days.
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    return text;
}

std::string format_si(double value) {
    static constexpr std::array<const char*, 7> prefixes{"", "k", "M", "G", "T", "P", "E"};
    size_t prefix = 0;
    // Stops at the last prefix, so larger values just get more digits before the "E".
    while (std::fabs(value) >= 1000 && prefix + 1 < prefixes.size()) {
        value /= 1000;
        ++prefix;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.1f%s", value, prefixes[prefix]);
    return text;
}

std::string crop_cells(std::string_view text, int64_t cells) {
    if (tt::cell_length(text) <= cells) return std::string(text);
    if (cells <= 0) return {};
    std::string out;
    bool styled_text = false;
    int64_t used = 0;
    for (size_t i = 0; i < text.size();) {
        // Escape sequences are copied whole and add nothing to the used cells, so a cut cannot
        // fall inside one.
        if (text[i] == '\x1b') {
            size_t length = tt::escape_length(text, i);
            out.append(text, i, length);
            styled_text = true;
            i += length;
            continue;
        }
        Core::TextTools::Decoded d = Core::TextTools::decode_utf8(text, i);
        int width = Core::TextTools::cell_width(d.code_point);
        // One cell stays free for the ellipsis.
        if (used + width > cells - 1) break;
        out.append(text, i, d.length);
        used += width;
        i += d.length;
    }
    out += "…";
    // The cut may have dropped the sequence that ended a style, so a reset keeps it from running
    // into later text.
    if (styled_text) out += "\x1b[0m";
    return out;
}

std::string render_bar(const TaskView& task, const TaskLineLook& look, int64_t width) {
    if (width <= 0) return {};
    if (!task.total) {
        // Unknown total: a pulse that moves with time.
        auto offset = static_cast<int64_t>(task.elapsed * 15);
        std::string out;
        for (int64_t i = 0; i < width; ++i) {
            // The pattern repeats every 20 cells, 10 lit and 10 not, and moves right by 15 cells a
            // second. PULSE_SIZE is added before the second remainder because the remainder of a
            // negative number is negative in C++.
            bool lit = (i - offset % PULSE_SIZE + PULSE_SIZE) % PULSE_SIZE < PULSE_SIZE / 2;
            out += styled(lit ? look.pulse_style : look.style, BAR);
        }
        return out;
    }
    // A total of 0 or less is never divided by; such a bar is empty until the task is finished,
    // then full.
    double fraction = *task.total > 0 ? std::clamp(task.completed / *task.total, 0.0, 1.0)
                                      : (task.finished ? 1.0 : 0.0);
    // Progress is counted in half cells. At width 10 and a quarter done, 20 * 0.25 = 5 halves make
    // 2 full cells and 1 half, leaving 7 cells of background.
    auto halves = static_cast<int64_t>(static_cast<double>(width * 2) * fraction);
    int64_t full = halves / 2;
    int64_t half = halves % 2;
    const std::string& done_style = task.finished ? look.finished_style : look.complete_style;
    std::string out = styled(done_style, repeat(BAR, full));
    if (half) out += styled(done_style, HALF_BAR_RIGHT);
    int64_t remaining = width - full - half;
    if (remaining > 0) {
        std::string back;
        // When the done part ends on a whole cell, the background starts with a half piece to
        // leave a visible gap. The half cell of an odd count already makes that gap, and an empty
        // bar needs none.
        if (!half && full > 0) {
            back += HALF_BAR_LEFT;
            --remaining;
        }
        back += repeat(BAR, remaining);
        out += styled(look.style, back);
    }
    return out;
}

std::string render_task_line(const TaskView& task, const TaskLineLook& look, int64_t width) {
    std::string description = task.description;
    std::string spin = spinner(task);
    std::string progress = progress_text(task, look);
    std::string time = time_text(task);
    // The 4 stands for the spaces between the five columns.
    int64_t others = tt::cell_length(spin) + tt::cell_length(progress) + tt::cell_length(time) + 4;
    int64_t description_cells = tt::cell_length(description);
    int64_t bar_width = 0;
    if (look.bar_width) {
        bar_width = std::max<int64_t>(0, *look.bar_width);
    } else {
        // At width 60 with 23 cells in the other columns, a 10-cell description leaves 27 for the
        // bar. A 40-cell one would leave less than nothing, so the minimum of 10 applies and the
        // description is then cut to 27.
        bar_width = std::max(MIN_BAR_WIDTH, width - others - description_cells);
    }
    // A long description gives way to the bar, and the bar to the line's width.
    if (description_cells + others + bar_width > width) {
        description = crop_cells(description, std::max<int64_t>(0, width - others - bar_width));
        description_cells = tt::cell_length(description);
        // Measured again because the cropped description may be shorter than asked for, and the
        // spare cell goes to the bar. At width 30 the description is gone and the bar shrinks to
        // 7. A fixed bar width is left as it is.
        if (!look.bar_width) bar_width = std::max<int64_t>(0, width - others - description_cells);
    }
    std::string line = description + " " + spin + " " + render_bar(task, look, bar_width) + " " +
                       progress + " " + time;
    // Still needed when the other columns or a fixed bar alone exceed the width.
    return crop_cells(line, width);
}

}  // namespace Core::detail
