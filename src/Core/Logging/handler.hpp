#pragma once
/// Handlers: where records go. A handler has a level, filters, a formatter
/// and a lock of its own that serialises its output. A failure while a
/// handler emits never reaches the log call: it is reported on standard
/// error ("--- Logging error ---") and the program goes on.
///
/// Subclasses implement `emit`; file handlers that rotate derive from
/// `BaseRotatingHandler` (base_rotating_handler.hpp), which checks before
/// each record.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Logging/levels.hpp"
#include "Core/Logging/snapshot_list.hpp"

namespace Core::Platform {
class TextEncoder;
}

namespace Core::Logging {

class Filter;
class Formatter;
class LogRecord;

/// A text destination of a handler. Each write is one whole piece of
/// output (a record with its line end).
class LogStream {
  public:
    virtual ~LogStream();
    virtual void write(std::string_view text) = 0;
    virtual void flush() {}
    /// Closes the destination when it is a file; the console streams stay
    /// open.
    virtual void close() {}
    /// A name for diagnostics ("<stderr>", a file name).
    virtual std::string name() const = 0;
};

/// The process's standard output and standard error as log streams; they
/// write through `Core::stdout_stream()` and `Core::stderr_stream()`.
std::shared_ptr<LogStream> stdout_log_stream();
std::shared_ptr<LogStream> stderr_log_stream();

class Handler {
  public:
    explicit Handler(int level = NOTSET);
    virtual ~Handler();
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    /// The handler's name (its id in a configuration).
    std::string get_name() const;
    void set_name(std::string name);

    int level() const noexcept { return level_.load(std::memory_order_relaxed); }
    void setLevel(int level);

    void setFormatter(std::shared_ptr<const Formatter> formatter);
    std::shared_ptr<const Formatter> formatter() const;

    void addFilter(std::shared_ptr<const Filter> filter);
    void removeFilter(const std::shared_ptr<const Filter>& filter);
    const std::vector<std::shared_ptr<const Filter>>& filters() const noexcept {
        return filters_.get();
    }
    /// Whether every filter passes the record.
    bool filter(LogRecord& record) const;

    /// Filters the record and, when it passes, emits it under the handler's
    /// lock; returns whether it passed.
    bool handle(LogRecord& record);
    /// The record's text by the handler's formatter (or the default one,
    /// "%(message)s").
    std::string format(LogRecord& record) const;

    /// Writes the record. Called with the handler's lock held; reports its
    /// own failures with `handleError`.
    virtual void emit(LogRecord& record) = 0;
    virtual void flush();
    /// Releases the handler's resources; the handler may be used again.
    virtual void close();

    /// Reports the failure being handled, which happened while `record` was
    /// emitted, on standard error: "--- Logging error ---", the failure's
    /// description, "Message: " with the template's representation and
    /// "Arguments: " with the arguments.
    void handleError(const LogRecord& record) const noexcept;

    /// The handler's lock (recursive).
    std::recursive_mutex& lock() const noexcept { return lock_; }

  private:
    mutable std::recursive_mutex lock_;
    std::atomic<int> level_;
    std::shared_ptr<const Formatter> formatter_;
    std::string name_;
    detail::SnapshotList<std::shared_ptr<const Filter>> filters_;
};

/// Writes each formatted record followed by "\n" to a stream, in one write,
/// and flushes the stream.
class StreamHandler : public Handler {
  public:
    /// A handler for `stream`; null means standard error.
    explicit StreamHandler(std::shared_ptr<LogStream> stream = nullptr);

    void emit(LogRecord& record) override;
    void flush() override;

    const std::shared_ptr<LogStream>& stream() const noexcept { return stream_; }
    /// Replaces the stream (flushing the old one); returns the old stream.
    std::shared_ptr<LogStream> setStream(std::shared_ptr<LogStream> stream);

  protected:
    /// Writes a formatted record and the line end to the stream; for
    /// subclasses that have already formatted the record.
    void write_record(std::string text);

    std::shared_ptr<LogStream> stream_;
};

/// A log file opened by a file handler.
class FileStream : public LogStream {
  public:
    /// Opens `filename` with the mode "a" (append), "w" (truncate) or "x"
    /// (create new), each optionally with "b" or "t"; fails with OSError.
    /// Text is written in `encoding` (any name of the registry of
    /// Core/Platform/codecs), a character that it cannot hold as "?"; a file
    /// that starts empty gets the encoding's byte order mark first, if it has
    /// one. Absent or UTF-8: the text as it is. Fails with LookupError for an
    /// encoding the registry does not know.
    FileStream(std::string filename, std::string_view mode,
               const std::optional<std::string>& encoding = std::nullopt);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    void write(std::string_view text) override;
    void flush() override;
    std::string name() const override { return filename_; }
    /// The size of the file as this stream has written it: its size when
    /// opened for appending, plus every byte written since. Kept in memory,
    /// so it costs no system call.
    std::uint64_t tell() const noexcept { return position_; }
    /// The number of bytes that writing `text` would add to the file.
    std::uint64_t size_in_file(std::string_view text) const;
    void close() override;

  private:
    std::string filename_;
    struct File;
    std::unique_ptr<File> file_;
    std::uint64_t position_ = 0;
    std::unique_ptr<const Platform::TextEncoder> encoder_;  // null: UTF-8 as given
};

/// A stream handler that writes to a file, opened on construction or, with
/// `delay`, on the first record; closing it closes the file, and a record
/// that comes afterwards opens it again (except after "w", which would
/// empty it).
class FileHandler : public StreamHandler {
  public:
    struct Options {
        std::string mode = "a";
        /// The file's encoding (see `FileStream`); absent: UTF-8.
        std::optional<std::string> encoding{};
        bool delay = false;
    };

    /// Fails with OSError when the file cannot be opened, and with
    /// LookupError for an encoding that the registry does not know.
    explicit FileHandler(std::string filename, Options options);
    explicit FileHandler(std::string filename) : FileHandler(std::move(filename), Options{}) {}

    /// The file's absolute name.
    const std::string& baseFilename() const noexcept { return base_filename_; }
    const Options& options() const noexcept { return options_; }

    void emit(LogRecord& record) override;
    void close() override;

  protected:
    /// Opens the file with the handler's mode (a rotating subclass opens its
    /// own kind of stream).
    virtual std::shared_ptr<LogStream> open();
    /// Opens the stream when it is not open, except after `close` with a "w"
    /// mode; gives whether there is a stream to write to. Fails when the
    /// file cannot be opened.
    bool ready_for_record();

    std::string base_filename_;
    Options options_;
    bool closed_ = false;
};

}  // namespace Core::Logging
