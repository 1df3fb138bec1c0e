#include "Core/Logging/time_rotating_handler.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "Core/Logging/log_files.hpp"
#include "Core/Logging/platform.hpp"
#include "Core/Platform/file_times.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"

namespace Core::Logging {

namespace {

constexpr std::int64_t day_seconds = 24 * 60 * 60;
/// Periods longer than this make no sense for a log and would overflow.
constexpr std::int64_t max_period_seconds = 100 * 366 * day_seconds;

std::string upper(std::string_view text) {
    std::string result;
    for (char c : text) result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

FileHandler::Options file_options(const TimeRotatingHandler::Options& options) {
    // Opened once the first period is known (see the constructor).
    return {.mode = "a", .encoding = options.encoding, .delay = true};
}

std::tm broken_down(std::int64_t t, bool utc) {
    return utc ? detail::utc_time(static_cast<std::time_t>(t))
               : detail::local_time(static_cast<std::time_t>(t));
}

}  // namespace

TimeRotatingHandler::TimeRotatingHandler(std::string filename, Options options)
    : BaseRotatingHandler(std::move(filename), file_options(options)),
      settings_(std::move(options)),
      when_(upper(settings_.when)) {
    std::int64_t unit = 0;
    if (when_ == "S") {
        unit = 1;
        suffix_ = "%Y-%m-%d_%H-%M-%S";
    } else if (when_ == "M") {
        unit = 60;
        suffix_ = "%Y-%m-%d_%H-%M";
    } else if (when_ == "H") {
        unit = 60 * 60;
        suffix_ = "%Y-%m-%d_%H";
    } else if (when_ == "D" || when_ == "MIDNIGHT") {
        unit = day_seconds;
        suffix_ = "%Y-%m-%d";
    } else if (when_.starts_with('W')) {
        unit = 7 * day_seconds;
        if (when_.size() != 2)
            throw ValueError(
                "You must specify a day for weekly rollover from 0 to 6 (0 is Monday): " +
                settings_.when);
        if (when_[1] < '0' || when_[1] > '6')
            throw ValueError("Invalid day specified for weekly rollover: " + settings_.when);
        day_of_week_ = when_[1] - '0';
        suffix_ = "%Y-%m-%d";
    } else {
        throw ValueError("Invalid rollover interval specified: " + settings_.when);
    }
    if (settings_.interval < 1 || settings_.interval > max_period_seconds / unit)
        throw ValueError("Invalid rollover interval " + std::to_string(settings_.interval) +
                         ": it must be between 1 and " + std::to_string(max_period_seconds / unit));
    interval_seconds_ = unit * settings_.interval;
    stamp_shape_ = suffix_;
    for (std::string_view field : {"%Y", "%m", "%d", "%H", "%M", "%S"}) {
        if (auto at = stamp_shape_.find(field); at != std::string::npos)
            stamp_shape_.replace(at, 2, field[1] == 'Y' ? "9999" : "99");
    }

    // The first period runs from the file's last change, which opening the
    // file would not tell for a file that does not exist yet.
    std::int64_t start = now();
    if (detail::file_exists(base_filename_)) {
        std::int64_t mtime_ns =
            Platform::get_file_times_ns(Platform::path_from_text(base_filename_)).modification_ns;
        start =
            mtime_ns >= 0 ? mtime_ns / 1'000'000'000 : -((-mtime_ns + 999'999'999) / 1'000'000'000);
    }
    rollover_at_ = computeRollover(start);
    options_.delay = settings_.delay;
    if (!options_.delay) stream_ = open();
}

std::int64_t TimeRotatingHandler::now() const {
    return settings_.clock ? settings_.clock() : static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t TimeRotatingHandler::rolloverAt() const {
    std::lock_guard hold(lock());
    return rollover_at_;
}

std::int64_t TimeRotatingHandler::computeRollover(std::int64_t current_time) const {
    if (when_ != "MIDNIGHT" && !when_.starts_with('W')) return current_time + interval_seconds_;
    // Daily and weekly periods end at a time of day, so the first one is
    // cut short to end there; later ones last a whole interval.
    std::tm t = broken_down(current_time, settings_.utc);
    int day = (t.tm_wday + 6) % 7;  // 0 is Monday
    std::int64_t rotate_at = day_seconds;
    if (settings_.atTime) {
        const Time& at = *settings_.atTime;
        rotate_at = (at.hour * 60 + at.minute) * 60 + at.second;
    }
    std::int64_t left = rotate_at - ((t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec);
    if (left <= 0) {
        // The time of day has passed: the period ends tomorrow.
        left += day_seconds;
        day = (day + 1) % 7;
    }
    std::int64_t result = current_time + left;
    if (when_.starts_with('W')) {
        if (day != day_of_week_) {
            int wait = day < day_of_week_ ? day_of_week_ - day : 6 - day + day_of_week_ + 1;
            result += wait * day_seconds;
        }
        result += interval_seconds_ - 7 * day_seconds;
    } else {
        result += interval_seconds_ - day_seconds;
    }
    if (!settings_.utc) {
        // A change to or from summer time between now and then moves the
        // wall-clock time; keep the period's end at the same time of day.
        int dst_now = t.tm_isdst > 0;
        int dst_then = broken_down(result, false).tm_isdst > 0;
        if (dst_now != dst_then) {
            if (!dst_now) {
                if (broken_down(result - 3600, false).tm_isdst > 0) result -= 3600;
            } else {
                if (broken_down(result + 3600, false).tm_isdst <= 0) result += 3600;
            }
        }
    }
    return result;
}

bool TimeRotatingHandler::shouldRollover(const LogRecord&, std::string_view) {
    std::int64_t t = now();
    if (t < rollover_at_) return false;
    if (!rotatable()) {
        rollover_at_ = computeRollover(t);
        return false;
    }
    return true;
}

void TimeRotatingHandler::doRollover() {
    std::int64_t current = now();
    // The time stamp names the period that ends, by its start.
    std::int64_t start = rollover_at_ - interval_seconds_;
    std::tm stamp_time = broken_down(start, settings_.utc);
    if (!settings_.utc) {
        int dst_now = broken_down(current, false).tm_isdst > 0;
        if (dst_now != (stamp_time.tm_isdst > 0))
            stamp_time = broken_down(start + (dst_now ? 3600 : -3600), false);
    }
    char stamp[64];
    std::size_t n = std::strftime(stamp, sizeof stamp, suffix_.c_str(), &stamp_time);
    std::string dest = rotation_filename(base_filename_ + "." + std::string(stamp, n));

    // The next period starts now, also when this rollover fails, so that a
    // failing one is tried again once a period and not for every record.
    rollover_at_ = computeRollover(current);
    if (backup_exists(dest)) return;
    close_stream();
    rotate(base_filename_, dest);
    if (settings_.backupCount > 0)
        for (const auto& old : getFilesToDelete()) detail::remove_file(old);
    if (!options_.delay) stream_ = open();
}

bool TimeRotatingHandler::backup_exists(const std::string& name) const {
    return detail::file_exists(name);
}

bool TimeRotatingHandler::is_time_stamp(std::string_view text) const {
    if (text.size() != stamp_shape_.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (stamp_shape_[i] == '9' ? !digit : text[i] != stamp_shape_[i]) return false;
    }
    return true;
}

bool TimeRotatingHandler::is_backup_name(std::string_view name) const {
    std::string prefix =
        Platform::path_text(Platform::path_from_text(base_filename_).filename()) + ".";
    return name.starts_with(prefix) && is_time_stamp(name.substr(prefix.size()));
}

std::vector<std::string> TimeRotatingHandler::getFilesToDelete() const {
    std::filesystem::path dir = Platform::path_from_text(base_filename_).parent_path();
    if (settings_.backupCount <= 0) return {};
    std::vector<std::string> backups;
    for (const auto& name : detail::directory_entries(Platform::path_text(dir)))
        if (is_backup_name(name))
            backups.push_back(Platform::path_text(dir / Platform::path_from_text(name)));
    auto keep = static_cast<std::size_t>(settings_.backupCount);
    if (backups.size() < keep) return {};
    // Time stamps sort by time.
    std::sort(backups.begin(), backups.end());
    backups.resize(backups.size() - keep);
    return backups;
}

}  // namespace Core::Logging
