#include "Core/Logging/configure_logging.hpp"

#include <typeinfo>

#include "Core/App/default_app_name.hpp"
#include "Core/FileTools/app_dirs.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/Logging/dict_config.hpp"
#include "Core/TextTools/indent.hpp"
#include "Core/UserError.hpp"
#include "Core/class_name.hpp"
#include "Core/json.hpp"

namespace Core::Logging {

namespace {

Logger& log() {
    static Logger& logger = get_logger("Core.Logging.configure_logging");
    return logger;
}

/// What a custom function is, for the log: the type of its target.
std::string describe_function(const GetFileFunction& function) {
    return class_name(function.target_type());
}

/// Step 4: the log file name, from the option, a custom function or the
/// per-user log directory of the application.
std::filesystem::path compute_log_file(const ConfigureLoggingArgs& args, const std::string& app_name) {
    if (args.log_file) return *args.log_file;
    if (args.get_log_file) {
        log().debug([&](const LogCall& emit) {
            emit("Computing log file with custom function %s", describe_function(args.get_log_file));
        });
        const auto file = args.get_log_file(app_name, args.app_author, args.app_version);
        log().debug("Computed log file: %s", file);
        if (file) return *file;
    }
    log().debug("Computing log file with default algorithm");
    const FileTools::AppId app{app_name, args.app_author.value_or(""), args.app_version};
    std::filesystem::path file = FileTools::user_log_dir(app) / (app_name + ".log");
    log().debug("Default log file is %s", file);
    return file;
}

/// Steps 6 to 8: the logging configuration file, if any.
std::optional<std::filesystem::path> compute_config_file(const ConfigureLoggingArgs& args,
                                                         const std::string& app_name) {
    std::optional<std::filesystem::path> file = args.logging_config_file;
    if (!file && args.get_logging_cfg) {
        log().debug([&](const LogCall& emit) {
            emit("Computing logging configuration file with custom function %s",
                 describe_function(args.get_logging_cfg));
        });
        const auto computed = args.get_logging_cfg(app_name, args.app_author, args.app_version);
        log().debug("Computed config file: %s", computed);
        if (computed) file = *computed;
    }
    if (!file) {
        log().debug("Computing logging configuration file with default algorithm");
        log().debug("Default logging configuration file name is %s", app_name + "-logging.yaml");
        // Configuration files in the standard places are not looked for yet.
    }
    if (file) log().debug("Computed logging configuration file: %s", *file);
    return file;
}

/// Step 9: the document of `file`, or the default one, laid over the base.
Mapping read_logging_config(const std::optional<std::filesystem::path>& file, const std::string& level) {
    std::error_code ec;
    if (file && std::filesystem::is_regular_file(*file, ec)) {
        log().debug("Reading logging configuration from %s", *file);
        // Reading documents comes with the configuration files; until then a
        // file is refused as the user's to remove rather than ignored.
        throw UserError("reading logging configuration file " + file->string(),
                        std::make_exception_ptr(
                            UserError("this version reads no logging configuration files")));
    }
    if (!file) log().debug("No logging configuration file found");
    log().debug("Using default logging configuration");
    Mapping config{{"disable_existing_loggers", false}, {"version", 1}};
    for (const auto& [key, value] : default_logging_config(level)) config.set(key, value);
    return config;
}

}  // namespace

std::string logging_level_by_cli_options(bool debug, bool quiet, bool verbose) {
    std::string level = "CRITICAL";
    if (verbose) level = quiet ? "WARNING" : "INFO";
    if (debug) level = "DEBUG";
    return level;
}

Mapping default_logging_config(std::string_view level) {
    return Mapping{
        {"root", Mapping{{"level", "ext://Core.Logging.level"}, {"handlers", Sequence{"console"}}}},
        {"handlers",
         Mapping{{"console", Mapping{{"()", "stream_handler"},
                                     {"stream", "ext://stdout"},
                                     {"formatter", level == "DEBUG" ? "detailed" : "raw"},
                                     {"filters", Sequence{"add_logging_indent_filter",
                                                          "add_color_level_name_filter"}}}}}},
        {"formatters",
         Mapping{{"raw", Mapping{{"()", "ext://Core.Logging.PrefixedFormatter"},
                                 {"prefix", "%(indent)s"},
                                 {"format", "%(message)s"}}},
                 {"detailed",
                  Mapping{{"datefmt", "%Y-%m-%d %H:%M:%S"},
                          {"format", "[%(asctime)s] %(thread)6d %(name)s:%(color_levelname)s: %(message)s"}}}}},
        {"filters",
         Mapping{{"add_logging_indent_filter", Mapping{{"()", "ext://Core.Logging.AddLoggingScopeIndentFilter"},
                                                       {"record_field", "indent"},
                                                       {"indent", "  "}}},
                 {"add_color_level_name_filter", Mapping{{"()", "ext://Core.Logging.AddColorLevelNameFilter"},
                                                         {"record_field", "color_levelname"}}}}},
        {"loggers", Mapping{{"Core.Logging.LoggingScope", Mapping{{"level", "CRITICAL"}}}}},
    };
}

std::function<void(const LogCall&)> log_config(const Mapping& cfg) {
    return [&cfg](const LogCall& emit) {
        emit("Final logging configuration:\n%s", TextTools::indent(json::dumps(cfg, {.indent = 2}), "  "));
    };
}

void configure_logging(const ConfigureLoggingArgs& args) {
    log().debug("Computing logging level by options: debug=%s, quiet=%s and verbose=%s", args.debug, args.quiet,
                args.verbose);
    const std::string level = logging_level_by_cli_options(args.debug, args.quiet, args.verbose);
    log().debug("Computed logging level: %s", level);
    log().debug("Setting global logging level to %s. Logging config can use it by ext://Core.Logging.level", level);
    set_logging_level(level);

    const std::string app_name = args.app_name ? *args.app_name : App::default_app_name();
    const std::filesystem::path log_file = compute_log_file(args, app_name);
    log().debug("Setting global logging file name to %s. Logging config can use it by ${CLI_LOG_FILENAME}",
                log_file);
    set_log_filename(log_file);

    const Mapping config = read_logging_config(compute_config_file(args, app_name), level);
    log().debug(log_config(config));
    dictConfig(config);
}

}  // namespace Core::Logging
