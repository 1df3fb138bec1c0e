#include "Core/Logging/rotating_bz2_file_handler.hpp"

#include "Core/Logging/bz2_file_stream.hpp"
#include "Core/Logging/dict_config.hpp"
#include "Core/Logging/log_files.hpp"
#include "Core/Logging/platform.hpp"

namespace Core::Logging {

namespace {

/// The options of the compressed file, which is opened once the plain file
/// is (see the constructor).
SizeRotatingHandler::Options compressed_options(SizeRotatingHandler::Options options) {
    options.delay = true;
    return options;
}

/// The number of characters of UTF-8 text.
std::uint64_t code_points(std::string_view text) {
    std::uint64_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

RotatingBz2FileHandler::RotatingBz2FileHandler(std::string filename, Options options)
    : SizeRotatingHandler(detail::make_parent_directories(filename) + ".bz2",
                          compressed_options(options)),
      plain_filename_(detail::absolute_path(filename)),
      plain_mode_(options.mode) {
    options_.delay = options.delay;
    if (!options_.delay) stream_ = open();
}

std::shared_ptr<Handler> RotatingBz2FileHandler::from_config(FactoryArgs& args) {
    std::string filename = args.take_text("filename");
    Options options = Options::take_from(args);
    args.finish();
    return std::make_shared<RotatingBz2FileHandler>(std::move(filename), std::move(options));
}

std::shared_ptr<LogStream> RotatingBz2FileHandler::open() {
    if (!plain_) {
        plain_ = std::make_shared<FileStream>(plain_filename_, plain_mode_, options_.encoding);
        // Opened again only after a rollover has deleted it or after `close`:
        // "w" must not empty it then.
        plain_mode_ = "a";
    }
    return std::make_shared<Bz2FileStream>(base_filename_, options_.mode);
}

bool RotatingBz2FileHandler::shouldRollover(const LogRecord&, std::string_view text) {
    if (max_bytes_ <= 0 || !plain_ || plain_->tell() == 0) return false;
    return plain_->tell() + code_points(text) + 1 >= static_cast<std::uint64_t>(max_bytes_) &&
           rotatable();
}

void RotatingBz2FileHandler::doRollover() {
    if (plain_) std::exchange(plain_, nullptr)->close();
    if (detail::file_exists(plain_filename_)) detail::remove_file(plain_filename_);
    SizeRotatingHandler::doRollover();
}

std::string RotatingBz2FileHandler::rotation_filename(const std::string& default_name) const {
    return default_name + ".bz2";
}

void RotatingBz2FileHandler::write_formatted(std::string text) {
    text += '\n';
    stream_->write(text);
    stream_->flush();
    if (!plain_)
        plain_ = std::make_shared<FileStream>(plain_filename_, plain_mode_, options_.encoding);
    plain_->write(text);
    plain_->flush();
}

void RotatingBz2FileHandler::close() {
    std::lock_guard hold(lock());
    try {
        close_stream();
    } catch (...) {
        // Closing has nobody to report to; the file is closed anyway.
    }
    FileHandler::close();
    if (plain_) std::exchange(plain_, nullptr)->close();
}

}  // namespace Core::Logging
