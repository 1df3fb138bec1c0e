#pragma once
/// `BaseRotatingHandler`: a file handler that checks before each record
/// whether the file must be rolled over and, when so, rolls over (closes the
/// file, turns it into a backup and opens a new one, unless `delay` leaves
/// that to the next record) before it writes the record and "\n".
///
/// A backup is named and made through two hooks that a handler may replace:
/// `rotation_filename` (the naming hook) and `rotate` (the rotation hook).
/// Everything runs under the handler's lock.

#include <memory>
#include <string>
#include <string_view>

#include "Core/Logging/handler.hpp"

namespace Core::Logging {

class BaseRotatingHandler : public FileHandler {
  public:
    BaseRotatingHandler(std::string filename, FileHandler::Options options);

    /// Formats the record once, rolls over when `shouldRollover` says so and
    /// writes the record. A failed rollover is reported like any failure of
    /// the handler, and the record is still written to the file as it is.
    void emit(LogRecord& record) override;

    /// Whether the record, whose formatted text is `text` (written with a
    /// line end after it), must start a new file.
    virtual bool shouldRollover(const LogRecord& record, std::string_view text) = 0;
    /// Closes the file, turns it into a backup and opens a new file unless
    /// `delay` is set.
    virtual void doRollover() = 0;

    /// The naming hook: the name of the backup whose default name is
    /// `default_name`; by default that name itself.
    virtual std::string rotation_filename(const std::string& default_name) const;
    /// The rotation hook: makes the file `source` into the backup `dest`; by
    /// default renames it, when it exists.
    virtual void rotate(const std::string& source, const std::string& dest);

  protected:
    /// Writes a formatted record and "\n"; a handler with more than one
    /// output replaces it to write to each.
    virtual void write_formatted(std::string text);
    /// Closes the stream (reporting failures to close it); the next record
    /// opens the file again.
    void close_stream();
    /// Whether the file may be rotated: only a regular file (or none) is.
    bool rotatable() const;
};

}  // namespace Core::Logging
