#pragma once
// A terminal for progress display tests: keeps what is written, answers
// with a fixed width and terminal flag, and has a clock the test sets.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Core/progress_display.hpp"

namespace Core::testing {

struct FakeConsole {
    bool terminal = true;
    int64_t width = 60;
    std::atomic<double> now{0};
    std::atomic<int> terminal_queries{0};

    Core::ProgressConsole console() {
        return {
            .write =
                [this](std::string_view text) {
                    std::lock_guard guard(mutex_);
                    written_ += text;
                },
            .is_terminal =
                [this] {
                    ++terminal_queries;
                    return terminal;
                },
            .width = [this] { return width; },
            .get_time = [this] { return now.load(); },
        };
    }
    std::string text() const {
        std::lock_guard guard(mutex_);
        return written_;
    }
    /// How many times drawing began again at the start of the line.
    size_t redraws() const {
        std::string t = text();
        return static_cast<size_t>(std::count(t.begin(), t.end(), '\r'));
    }

  private:
    mutable std::mutex mutex_;
    std::string written_;
};

/// A clock that gives the listed times in turn (the last one again once
/// they are used up) and counts how often it is read.
struct ScriptedClock {
    std::vector<double> times;
    int reads = 0;

    Core::ProgressClock function() {
        return [this] {
            double t = times[std::min(static_cast<size_t>(reads), times.size() - 1)];
            ++reads;
            return t;
        };
    }
};

}  // namespace Core::testing
