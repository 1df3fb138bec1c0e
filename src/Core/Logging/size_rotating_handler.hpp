#pragma once
/// `SizeRotatingHandler`: the framework's size-rotating file handler. Before
/// a record that would bring the file to `maxBytes` bytes or more, the file
/// becomes backup 1 (the file name followed by ".1"), earlier backups move
/// up by one (".1" to ".2" and so on) and the one past `backupCount` is
/// dropped; a new file then starts.
///
///     SizeRotatingHandler h("app.log", {.maxBytes = 1 << 20, .backupCount = 3});

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Logging/base_rotating_handler.hpp"

namespace Core::Logging {

class FactoryArgs;

class SizeRotatingHandler : public BaseRotatingHandler {
  public:
    /// The most backups a handler keeps; every rollover looks for each.
    static constexpr std::int64_t max_backup_count = 10000;

    struct Options {
        std::string mode = "a";
        /// Above 0: the size at which the file rolls over (and the mode is
        /// always "a"). 0 or below: the file never rolls over.
        std::int64_t maxBytes = 0;
        /// How many backups are kept; 0 or below: none, the file never rolls
        /// over.
        std::int64_t backupCount = 0;
        std::optional<std::string> encoding{};
        bool delay = false;

        /// The settings named in a configuration entry (`mode`, `maxBytes`,
        /// `backupCount`, `encoding`, `delay`), taken out of `args`.
        static Options take_from(FactoryArgs& args);
    };

    /// Fails with ValueError for a `backupCount` above `max_backup_count`,
    /// and as `FileHandler` does.
    SizeRotatingHandler(std::string filename, Options options);

    std::int64_t maxBytes() const noexcept { return max_bytes_; }
    std::int64_t backupCount() const noexcept { return backup_count_; }

    /// Whether the file, when not empty, would reach `maxBytes` with the
    /// record and its line end, counted in bytes of the file's encoding. An
    /// empty file never rolls over, so a record longer than
    /// `maxBytes` does not push a backup out for nothing.
    bool shouldRollover(const LogRecord& record, std::string_view text) override;
    /// Shifts the backups and makes the file backup 1 (when `backupCount` is
    /// above 0), then opens a new file unless `delay` is set.
    void doRollover() override;

  protected:
    std::int64_t max_bytes_;
    std::int64_t backup_count_;
};

}  // namespace Core::Logging
