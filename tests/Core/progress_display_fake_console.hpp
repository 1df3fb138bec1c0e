#pragma once
// A terminal for progress display tests: keeps what is written, answers
// with a fixed width and terminal flag, and has a clock the test sets; and
// what a terminal screen shows after a text.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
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

/// The lines a terminal shows after `text`, trailing empty lines left out.
/// Understands carriage return, line feed (back to the first column),
/// cursor up (ESC [ n A) and erasing to the end of the line or of the
/// screen (ESC [ 0 K, ESC [ 0 J); other escape sequences change nothing.
/// One cell per character; lines never wrap.
inline std::vector<std::string> screen_lines(std::string_view text) {
    std::vector<std::vector<std::string>> rows(1);
    size_t row = 0, col = 0;
    auto truncate = [&](std::vector<std::string>& cells) {
        if (cells.size() > col) cells.resize(col);
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            col = 0;
            ++i;
        } else if (c == '\n') {
            col = 0;
            if (++row == rows.size()) rows.emplace_back();
            ++i;
        } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = i + 2;
            while (end < text.size() && (text[end] < '@' || text[end] > '~')) ++end;
            if (end == text.size()) break;
            const std::string params(text.substr(i + 2, end - i - 2));
            const bool to_end = params.empty() || params == "0";
            switch (text[end]) {
                case 'A':
                    row -= std::min<size_t>(row, params.empty() ? 1 : std::atoi(params.c_str()));
                    break;
                case 'K':
                    if (to_end) truncate(rows[row]);
                    break;
                case 'J':
                    if (to_end) {
                        truncate(rows[row]);
                        rows.resize(row + 1);
                    }
                    break;
                default:
                    break;
            }
            i = end + 1;
        } else if (c == 0x1b) {
            i += 2;  // ESC 7, ESC 8, ...
        } else {
            const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            std::vector<std::string>& cells = rows[row];
            if (cells.size() < col) cells.resize(col, " ");
            std::string cell(text.substr(i, length));
            if (col < cells.size()) {
                cells[col] = std::move(cell);
            } else {
                cells.push_back(std::move(cell));
            }
            ++col;
            i += length;
        }
    }
    std::vector<std::string> lines;
    for (const auto& cells : rows) {
        std::string line;
        for (const std::string& cell : cells) line += cell;
        lines.push_back(std::move(line));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace Core::testing
