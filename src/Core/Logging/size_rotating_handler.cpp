/*
 * Rolls a log file over by size. shouldRollover weighs the file's current size plus the next
 * record; doRollover closes the stream, renames the numbered backups upward and starts a new file.
 * The limits both use are set at construction.
 */
#include "Core/Logging/size_rotating_handler.hpp"

#include "Core/Logging/dict_config.hpp"
#include "Core/Logging/log_files.hpp"
#include "Core/error.hpp"

namespace Core::Logging {

namespace {

// Evaluated as the base constructor's argument, so a backupCount that is too high throws before
// any file is opened.
FileHandler::Options file_options(const SizeRotatingHandler::Options& options) {
    if (options.backupCount > SizeRotatingHandler::max_backup_count)
        throw ValueError("backupCount must not be above " +
                         std::to_string(SizeRotatingHandler::max_backup_count) + ", not " +
                         std::to_string(options.backupCount));
    // Truncating a file that rolls over would lose what it holds.
    return {.mode = options.maxBytes > 0 ? "a" : options.mode,
            .encoding = options.encoding,
            .delay = options.delay};
}

}  // namespace

SizeRotatingHandler::Options SizeRotatingHandler::Options::take_from(FactoryArgs& args) {
    Options options;
    options.mode = *args.take_text("mode", options.mode);
    options.maxBytes = args.take_int("maxBytes", options.maxBytes);
    options.backupCount = args.take_int("backupCount", options.backupCount);
    options.encoding = args.take_text("encoding", std::nullopt);
    options.delay = args.take_bool("delay", options.delay);
    return options;
}

SizeRotatingHandler::SizeRotatingHandler(std::string filename, Options options)
    : BaseRotatingHandler(std::move(filename), file_options(options)),
      max_bytes_(options.maxBytes),
      backup_count_(options.backupCount) {}

bool SizeRotatingHandler::shouldRollover(const LogRecord&, std::string_view text) {
    // Without backups a rollover would only close and reopen the same file.
    if (max_bytes_ <= 0 || backup_count_ <= 0) return false;
    // A stream of another kind has no size to ask here, so it never rolls over.
    auto* file = dynamic_cast<FileStream*>(stream_.get());
    if (!file || file->tell() == 0) return false;
    // With maxBytes 100 and a one-byte line end, a 90-byte file and a 9-byte record make 100 and
    // roll over; an 8-byte record still fits. rotatable is asked only once the size is reached.
    return file->tell() + file->size_in_file(text) + file->size_in_file("\n") >=
               static_cast<std::uint64_t>(max_bytes_) &&
           rotatable();
}

void SizeRotatingHandler::doRollover() {
    close_stream();
    if (backup_count_ > 0) {
        const std::string& base = baseFilename();
        // Runs from the highest number down so that no backup is overwritten before it has moved:
        // with backupCount 3, ".2" replaces ".3", then ".1" becomes ".2". Missing numbers are
        // skipped.
        for (std::int64_t i = backup_count_ - 1; i > 0; --i) {
            std::string source = rotation_filename(base + "." + std::to_string(i));
            std::string dest = rotation_filename(base + "." + std::to_string(i + 1));
            if (detail::file_exists(source)) {
                if (detail::file_exists(dest)) detail::remove_file(dest);
                detail::rename_file(source, dest);
            }
        }
        // With backupCount 1 the loop above does nothing, and the old ".1" is simply replaced.
        std::string dest = rotation_filename(base + ".1");
        if (detail::file_exists(dest)) detail::remove_file(dest);
        rotate(base, dest);
    }
    if (!options_.delay) stream_ = open();
}

}  // namespace Core::Logging
