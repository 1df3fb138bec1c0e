/*
 * Wraps a callback so that logging is configured from the parsed command line just before the body
 * runs. Input arrives by two routes: the four flags are read from the shared debug_ctx, which
 * their options fill during parsing, while the two file paths come in the callback's arguments and
 * are removed before the body sees them. The wrapper keeps the layer's settings between calls.
 */
#include "Core/CmdLine/configure_logging.hpp"

#include <memory>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/option.hpp"
#include "Core/CmdLine/parameter.hpp"
#include "Core/Logging/basic_config.hpp"
#include "Core/Logging/configure_logging.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/TextTools/normal_code.hpp"

namespace Core::CmdLine {

namespace {

Logging::Logger& layer_log() {
    static Logging::Logger& log = Logging::get_logger("Core.CmdLine.configure_logging");
    return log;
}

// An absent argument and a null one both give no value, and the name is erased in either case. The
// text is copied first, because the found pointer must not be used after the erase.
std::optional<std::string> take_path(Mapping& kwargs, const char* name) {
    std::optional<std::string> value;
    if (const Value* v = kwargs.find(name); v != nullptr && !v->is_null()) {
        value = v->is_path() ? v->as_path().text : to_string(*v);
    }
    kwargs.erase(name);
    return value;
}

}  // namespace

std::string logging_config_help() {
    return TextTools::normal_code(R"(
        Configure logging with FILE (YAML format).

        If not given, logging configuration file is searched for in
        standard application data directories or computed from command
        line options: --debug, --verbose and --quiet. Use
        --debug-logging-config option to see the details.
    )");
}

DeclaredCallback configure_logging_decorator(DeclaredCallback callback,
                                             LoggingLayerSettings settings) {
    // The application name found on the first call stays for later calls.
    auto layer = std::make_shared<LoggingLayerSettings>(std::move(settings));
    // Moved out before function is replaced below, so that the wrapper calls the earlier callback
    // and not itself.
    Callback body = std::move(callback.function);
    callback.function = [layer, body](toolkit::Context& ctx, Mapping& kwargs) -> Value {
        // This must come before the first debug record below, so that the layer's own messages can
        // be shown while the real configuration is still being worked out.
        if (debug_ctx.debug_logging_config()) {
            Logging::basicConfig({.level = Logging::DEBUG,
                                  .format = "%(name)s:%(levelname)s: %(message)s",
                                  .force = true});
        }
        std::optional<std::string> log_file = take_path(kwargs, "log_file");
        std::optional<std::string> logging_config = take_path(kwargs, "logging_config");
        layer_log().debug("Logging config file from CLI args: %s", logging_config);
        const toolkit::Context& root = ctx.find_root();
        // The root context's name is used, not that of a nested command. A name given in the
        // settings is never replaced.
        if (!layer->app_name) {
            layer->app_name = root.info_name;
            layer_log().debug("Application from prog_name: %s", *layer->app_name);
        }
        // The flags are read here, at call time, because parsing has not yet set them when the
        // layer is built.
        Logging::configure_logging({.debug = debug_ctx.debug(),
                                    .verbose = debug_ctx.verbose(),
                                    .quiet = debug_ctx.quiet(),
                                    .logging_config_file = logging_config,
                                    .get_logging_cfg = layer->get_logging_cfg,
                                    .get_log_file = layer->get_log_file,
                                    .log_file = log_file,
                                    .app_name = layer->app_name,
                                    .app_author = layer->app_author,
                                    .app_version = layer->app_version});
        return body(ctx, kwargs);
    };

    // The order of declaration is the reverse of the order wanted in the parameter list, since
    // add_options appends the last declared first: verbose, quiet, debug, logging-config,
    // log-file, debug-logging-config.
    callback = debug_logging_config_option(std::move(callback));
    // The paths are not checked here: a logging document that is not a file
    // leads to the default configuration.
    auto log_file = Option::value(
        {"--log-file"}, path_type("FILE"),
        "Set log file name to be used in logging configuration file with `${CLI_LOG_FILENAME}`.");
    log_file->advanced = true;
    callback.declare(log_file);
    auto logging_config =
        Option::value({"--logging-config"}, path_type("FILE"), logging_config_help());
    logging_config->advanced = true;
    callback.declare(logging_config);
    callback = debug_option(std::move(callback));
    callback = quiet_option(std::move(callback));
    callback = verbose_option(std::move(callback));
    return callback;
}

DeclaredCallback configure_logging(DeclaredCallback callback) {
    return configure_logging_decorator(std::move(callback), {});
}

// Settings are copied for each callback the result is applied to, so an application name found by
// one layer does not reach another.
std::function<DeclaredCallback(DeclaredCallback)> configure_logging(LoggingLayerSettings settings) {
    return [settings = std::move(settings)](DeclaredCallback callback) {
        return configure_logging_decorator(std::move(callback), settings);
    };
}

}  // namespace Core::CmdLine
