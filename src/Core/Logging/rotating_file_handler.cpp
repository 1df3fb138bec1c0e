/*
 * Creates the log file's parent directories before the base constructor runs, which may open the
 * file at once; rotation itself is inherited.
 */
#include "Core/Logging/rotating_file_handler.hpp"

#include "Core/Logging/dict_config.hpp"
#include "Core/Logging/log_files.hpp"

namespace Core::Logging {

RotatingFileHandler::RotatingFileHandler(std::string filename, Options options)
    : SizeRotatingHandler(detail::make_parent_directories(std::move(filename)),
                          std::move(options)) {}

std::shared_ptr<Handler> RotatingFileHandler::from_config(FactoryArgs& args) {
    // Taken here because Options::take_from reads only the shared settings.
    std::string filename = args.take_text("filename");
    Options options = Options::take_from(args);
    args.finish();
    return std::make_shared<RotatingFileHandler>(std::move(filename), std::move(options));
}

}  // namespace Core::Logging
