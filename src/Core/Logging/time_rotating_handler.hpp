#pragma once
/// `TimeRotatingHandler`: the framework's time-rotating file handler. When a
/// period ends, the next record first turns the file into a backup named
/// after the period that ended (the file name, ".", a time stamp such as
/// "2013-01-12" for days or "2013-01-12_10-30" for minutes) and, with
/// `backupCount` above 0, deletes all but the newest `backupCount` backups.
///
/// Periods are counted in whole seconds of a clock that tests can replace.
/// The first period ends one interval after the file's last modification
/// (or after now when there is no file yet); "midnight" and weekly periods
/// end at midnight, or at `atTime`, of the day they end on.
///
///     TimeRotatingHandler h("app.log", {.when = "midnight", .backupCount = 7});

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Logging/base_rotating_handler.hpp"
#include "Core/value.hpp"

namespace Core::Logging {

class TimeRotatingHandler : public BaseRotatingHandler {
  public:
    /// Seconds since 1970-01-01 00:00:00 UTC.
    using Clock = std::function<std::int64_t()>;

    struct Options {
        /// The unit of a period, in any case: "S" (seconds), "M" (minutes),
        /// "H" (hours), "D" (days), "midnight" (days ending at midnight or
        /// `atTime`), "W0" to "W6" (weeks ending on Monday to Sunday).
        std::string when = "h";
        /// Units per period; at least 1.
        std::int64_t interval = 1;
        /// How many backups are kept; 0 or below: all of them.
        std::int64_t backupCount = 0;
        std::optional<std::string> encoding{};
        bool delay = false;
        /// Periods and time stamps in UTC instead of local time.
        bool utc = false;
        /// The time of day at which "midnight" and weekly periods end.
        std::optional<Time> atTime{};
        /// The clock; none: the system's.
        Clock clock{};
    };

    /// Fails with ValueError for an unknown `when` ("Invalid rollover
    /// interval specified: X", "Invalid day specified for weekly rollover:
    /// W7") or an interval out of range, and as `FileHandler` does.
    TimeRotatingHandler(std::string filename, Options options);

    /// Whether the current period has ended (a file that is not a regular
    /// one never rolls over).
    bool shouldRollover(const LogRecord& record, std::string_view text) override;
    /// Makes the file the backup of the period that ended, deletes old
    /// backups and opens a new file unless `delay` is set. When the backup
    /// of that period exists already (a restart within a period), nothing is
    /// renamed and the file goes on.
    void doRollover() override;

    /// The end of the period that runs at `current_time`.
    std::int64_t computeRollover(std::int64_t current_time) const;
    /// When the current period ends.
    std::int64_t rolloverAt() const;
    /// The backups to delete: those beyond the newest `backupCount`, oldest
    /// first; none while there are fewer than `backupCount`.
    std::vector<std::string> getFilesToDelete() const;

  protected:
    /// Whether a file in the log's directory named `name` is one of this
    /// handler's backups: the file's base name, ".", and a time stamp of the
    /// period.
    virtual bool is_backup_name(std::string_view name) const;
    /// Whether the backup named `name` exists (a rotation hook that adds an
    /// extension checks that name too).
    virtual bool backup_exists(const std::string& name) const;
    /// Whether `text` is a time stamp of the period ("2013-01-12" for days).
    bool is_time_stamp(std::string_view text) const;
    std::int64_t now() const;

    Options settings_;
    /// The upper-case `when`.
    std::string when_;
    /// The period in seconds.
    std::int64_t interval_seconds_ = 0;
    int day_of_week_ = 0;
    /// The strftime format of the time stamp, and its shape ('9' a digit).
    std::string suffix_, stamp_shape_;
    std::int64_t rollover_at_ = 0;
};

}  // namespace Core::Logging
