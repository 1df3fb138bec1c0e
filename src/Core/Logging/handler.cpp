/*
 * Carries log records from a handler to a console or a file. handle() runs the filters, then takes
 * the handler's lock and calls emit(); StreamHandler turns the record into text with format() and
 * writes it to its LogStream, and FileHandler first makes sure that its file is open. The lock
 * guards the name, the formatter and the stream, and format() takes it again inside emit(), so it
 * must be recursive. Failures while formatting, opening or writing go to handleError(), which
 * prints them to standard error instead of passing them on to the code that logs.
 */
#include "Core/Logging/handler.hpp"

#include <cerrno>
#include <cstdio>

#include "Core/Logging/filter.hpp"
#include "Core/Logging/formatter.hpp"
#include "Core/Logging/log_files.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/Logging/platform.hpp"
#include "Core/Platform/codecs.hpp"
#include "Core/console_stream.hpp"
#include "Core/error.hpp"

namespace Core::Logging {

namespace {

// Holds a function and not the stream itself, so the console stream is asked for at each write or
// flush and not when this object is made.
class ConsoleLogStream : public LogStream {
  public:
    ConsoleLogStream(ConsoleStream& (*stream)(), std::string name)
        : stream_(stream), name_(std::move(name)) {}
    void write(std::string_view text) override { stream_().write(text); }
    void flush() override { stream_().flush(); }
    std::string name() const override { return name_; }

  private:
    ConsoleStream& (*stream_)();
    std::string name_;
};

const Formatter& default_formatter() {
    static const Formatter formatter;
    return formatter;
}

}  // namespace

LogStream::~LogStream() = default;

std::shared_ptr<LogStream> stdout_log_stream() {
    static const auto stream = std::make_shared<ConsoleLogStream>(&stdout_stream, "<stdout>");
    return stream;
}

std::shared_ptr<LogStream> stderr_log_stream() {
    static const auto stream = std::make_shared<ConsoleLogStream>(&stderr_stream, "<stderr>");
    return stream;
}

// Handler

Handler::Handler(int level) : level_(level) {}

Handler::~Handler() = default;

std::string Handler::get_name() const {
    std::lock_guard lock(lock_);
    return name_;
}

void Handler::set_name(std::string name) {
    std::lock_guard lock(lock_);
    name_ = std::move(name);
}

void Handler::setLevel(int level) { level_.store(level, std::memory_order_relaxed); }

void Handler::setFormatter(std::shared_ptr<const Formatter> formatter) {
    std::lock_guard lock(lock_);
    formatter_ = std::move(formatter);
}

std::shared_ptr<const Formatter> Handler::formatter() const {
    std::lock_guard lock(lock_);
    return formatter_;
}

void Handler::addFilter(std::shared_ptr<const Filter> filter) {
    // Filters are compared by pointer: adding the same object twice has no effect, while two
    // filters with equal names both stay. The return leaves only the lambda.
    filters_.update([&](auto& list) {
        for (const auto& f : list)
            if (f == filter) return;
        list.push_back(std::move(filter));
    });
}

void Handler::removeFilter(const std::shared_ptr<const Filter>& filter) {
    filters_.update([&](auto& list) { std::erase(list, filter); });
}

bool Handler::filter(LogRecord& record) const {
    for (const auto& f : filters_.get())
        if (!f->filter(record)) return false;
    return true;
}

// True means that the filters passed the record, not that it was written: StreamHandler reports a
// failed write itself and returns normally. Filters run before the lock is taken.
bool Handler::handle(LogRecord& record) {
    if (!filter(record)) return false;
    std::lock_guard lock(lock_);
    emit(record);
    return true;
}

std::string Handler::format(LogRecord& record) const {
    std::lock_guard lock(lock_);
    return formatter_ ? formatter_->format(record) : default_formatter().format(record);
}

void Handler::flush() {}

void Handler::close() {}

// Called from a catch block, where current_exception() gives the failure. Prints the raw message
// and its arguments, since merging them may be what failed.
void Handler::handleError(const LogRecord& record) const noexcept {
    try {
        std::string text = "--- Logging error ---\n";
        if (auto error = std::current_exception()) {
            text += describe_failure(error);
            if (!text.ends_with('\n')) text += '\n';
        }
        text += "Message: " + repr(record.msg()) + "\n";
        text += "Arguments: " +
                repr(Value(Sequence(std::vector<Value>(record.args().begin(), record.args().end()),
                                    SequenceKind::Tuple))) +
                "\n";
        auto& err = stderr_stream();
        auto hold = err.lock();
        err.write(text);
        err.flush();
    } catch (...) {
        // Nothing is left to report to.
    }
}

// StreamHandler

StreamHandler::StreamHandler(std::shared_ptr<LogStream> stream)
    : stream_(stream ? std::move(stream) : stderr_log_stream()) {}

void StreamHandler::emit(LogRecord& record) {
    try {
        write_record(format(record));
    } catch (...) {
        handleError(record);
    }
}

// Needs a stream that is not null. The line break is added first so that text and break go out in
// one write.
void StreamHandler::write_record(std::string text) {
    text += '\n';
    stream_->write(text);
    stream_->flush();
}

void StreamHandler::flush() {
    std::lock_guard lock(this->lock());
    if (stream_) stream_->flush();
}

std::shared_ptr<LogStream> StreamHandler::setStream(std::shared_ptr<LogStream> stream) {
    std::lock_guard lock(this->lock());
    if (stream == stream_) return nullptr;
    // Flushed before the swap: if this throws, the old stream stays in place.
    if (stream_) stream_->flush();
    std::swap(stream_, stream);
    return stream;
}

// FileStream

struct FileStream::File {
    std::FILE* handle = nullptr;
};

namespace {

// The encoder for text written in `encoding`; null when the text needs none.
std::unique_ptr<const Platform::TextEncoder> encoder_for(
    const std::optional<std::string>& encoding) {
    if (!encoding) return nullptr;
    auto encoder = std::make_unique<const Platform::TextEncoder>(*encoding);
    if (encoder->name() == "utf-8") return nullptr;
    return encoder;
}

}  // namespace

FileStream::FileStream(std::string filename, std::string_view mode,
                       const std::optional<std::string>& encoding)
    : filename_(std::move(filename)), file_(std::make_unique<File>()) {
    // Comes before opening, so an unknown encoding fails without creating or emptying the file.
    encoder_ = encoder_for(encoding);
    file_->handle = detail::open_file(filename_, detail::stdio_write_mode(mode).c_str());
    if (!file_->handle) throw OSError::from_errno(errno, filename_);
    // Bytes already in the file count: appending to a file of 120 bytes starts at 120, so write()
    // adds no stream start in the middle.
    if (std::fseek(file_->handle, 0, SEEK_END) == 0) {
        long size = std::ftell(file_->handle);
        if (size > 0) position_ = static_cast<std::uint64_t>(size);
    }
}

FileStream::~FileStream() { close(); }

void FileStream::write(std::string_view text) {
    if (!file_->handle) throw ValueError("I/O operation on closed file.");
    std::string encoded;
    if (encoder_) {
        if (position_ == 0) encoded = encoder_->stream_start();
        encoded += encoder_->encode(text);
        text = encoded;
    }
    if (std::fwrite(text.data(), 1, text.size(), file_->handle) != text.size())
        throw OSError::from_errno(errno, filename_);
    position_ += text.size();
}

// Must mirror write(): the stream start counts only at position 0. The text is encoded just for
// its length; nothing is written and position_ stays.
std::uint64_t FileStream::size_in_file(std::string_view text) const {
    if (!encoder_) return text.size();
    return (position_ == 0 ? encoder_->stream_start().size() : 0) + encoder_->encode(text).size();
}

void FileStream::flush() {
    if (file_->handle && std::fflush(file_->handle) != 0)
        throw OSError::from_errno(errno, filename_);
}

void FileStream::close() {
    if (file_ && file_->handle) {
        std::fclose(file_->handle);
        file_->handle = nullptr;
    }
}

// FileHandler

FileHandler::FileHandler(std::string filename, Options options)
    : StreamHandler(stderr_log_stream()),
      base_filename_(detail::absolute_path(filename)),
      options_(std::move(options)) {
    // StreamHandler would replace a null stream by standard error, so one is passed and dropped
    // here; null then means that the file is not open.
    stream_.reset();
    // An unknown encoding fails here, also with `delay`, not at a record.
    if (options_.encoding) (void)Platform::TextEncoder(*options_.encoding);
    if (!options_.delay) stream_ = open();
}

std::shared_ptr<LogStream> FileHandler::open() {
    return std::make_shared<FileStream>(base_filename_, options_.mode, options_.encoding);
}

bool FileHandler::ready_for_record() {
    if (stream_) return true;
    // A file closed after "w" stays closed: opening it again would empty it.
    if (closed_ && options_.mode.starts_with('w')) return false;
    stream_ = open();
    return true;
}

// Opening has its own try block, because StreamHandler::emit() needs a stream before it can run.
// When ready_for_record() gives false, the record is dropped without a report.
void FileHandler::emit(LogRecord& record) {
    try {
        if (!ready_for_record()) return;
    } catch (...) {
        handleError(record);
        return;
    }
    StreamHandler::emit(record);
}

void FileHandler::close() {
    std::lock_guard lock(this->lock());
    if (stream_) {
        // A failed flush must not keep the stream from being released or closed_ from being set.
        try {
            stream_->flush();
        } catch (...) {
        }
        stream_.reset();
    }
    closed_ = true;
}

}  // namespace Core::Logging
