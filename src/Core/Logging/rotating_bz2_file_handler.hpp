#pragma once
/// `RotatingBz2FileHandler`: the size-rotating log file handler that logging
/// documents name as "Core.Logging.RotatingBz2FileHandler". Every record
/// goes to two files:
///
/// - the plain file `filename`: the records since the last rollover in the
///   handler's `encoding` (see `FileStream`; UTF-8 when absent), current
///   after every record;
/// - the compressed file `filename` + ".bz2": the same records as bzip2
///   data (level 9) of UTF-8 text whatever `encoding` says, complete once
///   the file is closed.
///
/// A rollover deletes the plain file and makes the compressed file the
/// newest backup, "x.log.bz2.1.bz2" (then ".2.bz2" and so on, up to
/// `backupCount`). With `backupCount` 0 the compressed file stays and gets a
/// further bzip2 stream per period, so it holds every record.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/Logging/size_rotating_handler.hpp"

namespace Core::Logging {

class RotatingBz2FileHandler : public SizeRotatingHandler {
  public:
    /// Creates the files' directory with its missing parents, then opens
    /// both files unless `delay` is set; fails with OSError when that cannot
    /// be done.
    explicit RotatingBz2FileHandler(std::string filename, Options options = {});

    /// The handler of a configuration entry: `filename` and the settings of
    /// `Options` by name.
    static std::shared_ptr<Handler> from_config(FactoryArgs& args);

    /// The plain file's absolute name (`baseFilename` is the compressed
    /// file's).
    const std::string& plainFilename() const noexcept { return plain_filename_; }

    /// Whether the plain file, when not empty, would reach `maxBytes` with
    /// the record: its size plus the record's length in characters and the
    /// line end.
    bool shouldRollover(const LogRecord& record, std::string_view text) override;
    /// Closes and deletes the plain file, then rolls the compressed file
    /// over and opens both files again unless `delay` is set.
    void doRollover() override;
    /// The framework's backup name followed by ".bz2".
    std::string rotation_filename(const std::string& default_name) const override;
    /// Closes both files.
    void close() override;

  protected:
    /// Opens the plain file (when it is not open) and gives a new compressed
    /// stream.
    std::shared_ptr<LogStream> open() override;
    /// Writes the record to the compressed file, then to the plain file,
    /// which is flushed.
    void write_formatted(std::string text) override;

  private:
    std::string plain_filename_;
    std::string plain_mode_;
    std::shared_ptr<FileStream> plain_;
};

}  // namespace Core::Logging
