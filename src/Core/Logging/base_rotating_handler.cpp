/*
 * Drives writing with rollover: a record is formatted once, the subclass decides on that text
 * whether to roll over, and the text is then written.
 */
#include "Core/Logging/base_rotating_handler.hpp"

#include "Core/Logging/log_files.hpp"

namespace Core::Logging {

BaseRotatingHandler::BaseRotatingHandler(std::string filename, FileHandler::Options options)
    : FileHandler(std::move(filename), std::move(options)) {}

void BaseRotatingHandler::emit(LogRecord& record) {
    std::string text;
    try {
        text = format(record);
        // When formatting fails or the handler is not ready, nothing is written and no rollover is
        // tried.
        if (!ready_for_record()) return;
    } catch (...) {
        handleError(record);
        return;
    }
    // Has its own try block without a return, so a failed rollover is reported and the record
    // still goes on to be written.
    try {
        if (shouldRollover(record, text)) doRollover();
    } catch (...) {
        handleError(record);
    }
    try {
        // Asked again because the rollover in between may have closed the stream.
        if (ready_for_record()) write_formatted(std::move(text));
    } catch (...) {
        handleError(record);
    }
}

std::string BaseRotatingHandler::rotation_filename(const std::string& default_name) const {
    return default_name;
}

void BaseRotatingHandler::rotate(const std::string& source, const std::string& dest) {
    // A missing source is skipped, so rolling over without a file is no error.
    if (detail::file_exists(source)) detail::rename_file(source, dest);
}

void BaseRotatingHandler::write_formatted(std::string text) { write_record(std::move(text)); }

void BaseRotatingHandler::close_stream() {
    if (!stream_) return;
    // The handler has no stream from here on, whatever closing says.
    std::shared_ptr<LogStream> stream = std::move(stream_);
    stream->flush();
    stream->close();
}

bool BaseRotatingHandler::rotatable() const {
    return detail::absent_or_regular_file(base_filename_);
}

}  // namespace Core::Logging
