/*
 * Gives rollover its own backup names and writes the backups through a compressor. The base class
 * decides when a period ends; the overrides here supply the name, the move and the test for
 * existing backups. The constructor splits the log's base name at its first dot, and both naming
 * and recognition rebuild names from those two parts, so their layouts must change together.
 */
#include "Core/Logging/timed_rotating_file_handler.hpp"

#include "Common/Logging/logging_config_object.hpp"
#include "Common/parse_time.hpp"
#include "Core/Logging/dict_config.hpp"
#include "Core/Logging/log_files.hpp"
#include "Core/Platform/path_text.hpp"

namespace Core::Logging {

// The directories are made while the base class's argument is evaluated, so they exist before its
// constructor can open the log.
TimedRotatingFileHandler::TimedRotatingFileHandler(std::string filename,
                                                   std::optional<std::string> compression,
                                                   const Value& line_processor, Options options)
    : TimeRotatingHandler(detail::make_parent_directories(std::move(filename)),
                          std::move(options)) {
    std::string base = Platform::path_text(Platform::path_from_text(base_filename_).filename());
    std::size_t dot = base.find('.');
    // Without a dot, `dot` is npos and the whole name is taken. For app.server.log the parts are
    // "app" and "server.log".
    name_base_ = base.substr(0, dot);
    if (dot != std::string::npos) extensions_ = base.substr(dot + 1);
    compressor_ = Common::Services::compressor_creator(compression)();
    line_processor_ = Common::Logging::logging_config_object(line_processor);
}

std::shared_ptr<Handler> TimedRotatingFileHandler::from_config(FactoryArgs& args) {
    std::string filename = args.take_text("filename");
    Options options;
    if (auto at = args.take_value("atTime"); at && !at->is_null()) {
        if (at->is_text())
            options.atTime = Common::parse_time(at->as_text());
        else
            options.atTime = at->as_time();
    }
    options.when = *args.take_text("when", options.when);
    options.interval = args.take_int("interval", options.interval);
    options.backupCount = args.take_int("backupCount", options.backupCount);
    options.encoding = args.take_text("encoding", std::nullopt);
    options.delay = args.take_bool("delay", options.delay);
    options.utc = args.take_bool("utc", options.utc);
    auto compression = args.take_text("compression", std::nullopt);
    Value line_processor = args.take_value("line_processor").value_or(Value());
    args.finish();
    return std::make_shared<TimedRotatingFileHandler>(std::move(filename), std::move(compression),
                                                      line_processor, std::move(options));
}

std::string TimedRotatingFileHandler::rotation_filename(const std::string& default_name) const {
    // Time stamps contain no dot, so the last one marks where the stamp starts: app.log.2013-01-12
    // gives "2013-01-12" and then app.2013-01-12.log.
    std::string stamp = default_name.substr(default_name.rfind('.') + 1);
    std::string name = name_base_ + "." + stamp;
    if (!extensions_.empty()) name += "." + extensions_;
    return Platform::path_text(Platform::path_from_text(base_filename_).parent_path() /
                               Platform::path_from_text(name));
}

void TimedRotatingFileHandler::rotate(const std::string& source, const std::string& dest) {
    if (detail::file_exists(source)) compressor_->compress(source, dest, *line_processor_);
}

bool TimedRotatingFileHandler::is_backup_name(std::string_view name) const {
    std::string prefix = name_base_ + ".";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    std::string tail = (extensions_.empty() ? "" : "." + extensions_) + compressor_->ext();
    // With bzip2, "app.2013-01-12.log.bz2" has lost "app." by now, and cutting the tail ".log.bz2"
    // leaves the stamp "2013-01-12".
    if (!tail.empty() && name.ends_with(tail)) {
        std::string_view stamp = name.substr(0, name.size() - tail.size());
        if (is_time_stamp(stamp)) return true;
    }
    return is_time_stamp(name);
}

bool TimedRotatingFileHandler::backup_exists(const std::string& name) const {
    // `name` comes without the compressor's extension, so a compressed backup is found only under
    // the second name.
    return detail::file_exists(name) || detail::file_exists(name + compressor_->ext());
}

}  // namespace Core::Logging
