#include "Core/Logging/configure_logging.hpp"

#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "Core/App/config.hpp"
#include "Core/App/default_app_name.hpp"
#include "Core/App/exe_filename.hpp"
#include "Core/App/operation_context.hpp"
#include "Core/App/types.hpp"
#include "Core/FileTools/app_dirs.hpp"
#include "Core/Inspect/src_info.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/Logging/dict_config.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/TextTools/indent.hpp"
#include "Core/Yaml/style_yaml.hpp"

namespace Core::Logging {

namespace {

Logger& log() {
    static Logger& logger = get_logger("Core.Logging.configure_logging");
    return logger;
}

// Wraps a plain description as a source, for values that come from the code and not from a file.
App::ConfigSourcePtr text_source(std::string text) {
    return std::make_shared<App::TextConfigSource>(std::move(text));
}

/// The custom substitutions, in the order they were first set.
struct CustomSubstitutions {
    // Guards `table`; both functions that touch the table hold it for their whole access.
    std::mutex mutex;
    Mapping table;
};

// A local static is built on first use, so a substitution may be set even while other static
// objects are still being initialised.
CustomSubstitutions& custom_substitutions() {
    static CustomSubstitutions custom;
    return custom;
}

/// Step 4: the log file name, from the option, a custom function or the
/// per-user log directory of the application.
std::filesystem::path compute_log_file(const ConfigureLoggingArgs& args,
                                       const std::string& app_name) {
    // An explicit file wins and the custom function is then not called.
    if (args.log_file) return *args.log_file;
    if (args.get_log_file) {
        log().debug([&](const LogCall& emit) {
            emit("Computing log file with custom function %s",
                 Inspect::func_decl_src_info(args.get_log_file).str());
        });
        const auto file = args.get_log_file(app_name, args.app_author, args.app_version);
        log().debug("Computed log file: %s", file);
        // A custom function that returns nothing does not end the search: the default algorithm
        // below takes over.
        if (file) return *file;
    }
    log().debug("Computing log file with default algorithm");
    // An absent author is passed as an empty text, while an absent version stays absent.
    const FileTools::AppId app{app_name, args.app_author.value_or(""), args.app_version};
    // For the application name "tool" the file is "tool.log" in the user's log directory.
    std::filesystem::path file = FileTools::user_log_dir(app) / (app_name + ".log");
    log().debug("Default log file is %s", file);
    return file;
}

/// Steps 6 to 8: the logging configuration file, if any: the one given, the
/// one a custom function computes, or the last one found in the standard
/// places.
std::optional<std::filesystem::path> compute_config_file(const ConfigureLoggingArgs& args,
                                                         const std::string& app_name) {
    std::optional<std::filesystem::path> file = args.logging_config_file;
    // The custom function is asked only when no file was given, and the standard places are
    // searched only when it gives nothing either. Neither of the first two choices is checked for
    // existence here; `read_logging_config` does that.
    if (!file && args.get_logging_cfg) {
        log().debug([&](const LogCall& emit) {
            emit("Computing logging configuration file with custom function %s",
                 Inspect::func_decl_src_info(args.get_logging_cfg).str());
        });
        const auto computed = args.get_logging_cfg(app_name, args.app_author, args.app_version);
        log().debug("Computed config file: %s", computed);
        if (computed) file = *computed;
    }
    if (!file) {
        const std::string file_name = app_name + "-logging.yaml";
        log().debug("Computing logging configuration file with default algorithm");
        log().debug("Default logging configuration file name is %s", file_name);
        const auto found = App::find_config_files(App::default_config_file_search_order(
            file_name, app_name, args.app_author, args.app_version));
        // The later places are the stronger ones.
        if (!found.empty()) file = found.back();
    }
    if (file) log().debug("Computed logging configuration file: %s", *file);
    return file;
}

/// Step 9: the document of `file`, or the default one, laid over the base.
Value read_logging_config(const std::optional<std::filesystem::path>& file,
                          const std::string& level) {
    // With an error code `is_regular_file` reports a failed lookup as false instead of throwing,
    // so a missing file, a directory or an unreadable path all lead to the default document.
    std::error_code ec;
    Value document;
    if (file && std::filesystem::is_regular_file(*file, ec)) {
        log().debug("Reading logging configuration from %s", *file);
        document = App::operation_context("reading logging configuration file " + file->string(),
                                          [&] { return App::read_config_file(*file); });
    } else {
        // A named file that is not there is passed over quietly.
        if (!file) log().debug("No logging configuration file found");
        log().debug("Using default logging configuration");
        document = default_logging_config(level);
    }
    // The base supplies what a short document may leave out. Without its `version` entry
    // `dictConfig` would refuse such a document, and without `disable_existing_loggers` it would
    // take true and switch off the loggers that the document does not name.
    const Value base = App::set_config_source(
        Mapping{{"disable_existing_loggers", false}, {"version", 1}}, text_source("by default"));
    return App::merge_configs(base, document);
}

/// The message of step 10: one line per substitution.
std::string describe_substitutions(const Mapping& substitutions) {
    std::string text;
    for (const auto& [name, value] : substitutions) {
        // The line break goes before each line but the first, so the text does not end with one.
        if (!text.empty()) text += '\n';
        text += "    ${" + to_string(name) + "} -> " + repr(to_string(value));
    }
    return text;
}

// Looks only at the last key, at any depth: the path handlers, file, filename is accepted, while
// handlers, file, formatter is not. The empty path of the document itself must be ruled out before
// `back()` is called.
bool is_filename_value(const App::CfgPath& path, const Value&) {
    return !path.empty() && path.back().is_text() && path.back().as_text() == "filename";
}

}  // namespace

std::string logging_level_by_cli_options(bool debug, bool quiet, bool verbose) {
    // `quiet` alone leaves this starting level; it matters only together with `verbose`.
    std::string level = "CRITICAL";
    if (verbose) level = quiet ? "WARNING" : "INFO";
    // Tested last, so `debug` overrides whatever the other two flags chose.
    if (debug) level = "DEBUG";
    return level;
}

// The filters write the record fields `indent` and `color_levelname`, which the `raw` and
// `detailed` formats read, so a field must be renamed in both places. The root's level is a
// reference that `dictConfig` resolves later, so the process-wide level has to be set by then;
// `level` itself only chooses the formatter.
Value default_logging_config(std::string_view level) {
    const Mapping document{
        {"root", Mapping{{"level", "ext://Core.Logging.level"}, {"handlers", Sequence{"console"}}}},
        {"handlers",
         Mapping{{"console", Mapping{{"()", "stream_handler"},
                                     {"stream", "ext://stdout"},
                                     {"formatter", "detailed"},
                                     {"filters", Sequence{"add_logging_indent_filter",
                                                          "add_color_level_name_filter"}}}}}},
        {"formatters",
         Mapping{
             {"raw", Mapping{{"()", "ext://Core.Logging.PrefixedFormatter"},
                             {"prefix", "%(indent)s"},
                             {"format", "%(message)s"}}},
             {"detailed",
              Mapping{{"datefmt", "%Y-%m-%d %H:%M:%S"},
                      {"format",
                       "[%(asctime)s] %(thread)6d %(name)s:%(color_levelname)s: %(message)s"}}}}},
        {"filters", Mapping{{"add_logging_indent_filter",
                             Mapping{{"()", "ext://Core.Logging.AddLoggingScopeIndentFilter"},
                                     {"record_field", "indent"},
                                     {"indent", "  "}}},
                            {"add_color_level_name_filter",
                             Mapping{{"()", "ext://Core.Logging.AddColorLevelNameFilter"},
                                     {"record_field", "color_levelname"}}}}},
        {"loggers", Mapping{{"Core.Logging.LoggingScope", Mapping{{"level", "CRITICAL"}}}}},
    };
    // Sources are attached to the whole document first, because the branch below replaces the
    // source of a single entry and dereferences what `config_source` returns.
    Value config = App::set_config_source(document, text_source("by default"));
    if (level != "DEBUG") {
        // A reference into `config`, so the change is made in place. For "INFO" the console's
        // formatter goes from "detailed" to "raw", and its recorded source must change with it or
        // the log would still say "by default".
        Value& console = config.as_mapping()[key("handlers")].as_mapping()[key("console")];
        console.as_mapping().set(key("formatter"), "raw");
        App::config_source(config)->set(
            {"handlers", "console", "formatter"},
            text_source("computed from " + std::string(level) + " logging level"));
    }
    return config;
}

Mapping logging_substitutions(const std::string& app_name,
                              const std::optional<std::string>& app_author,
                              const std::optional<std::string>& app_version) {
    const auto text = [](const std::filesystem::path& path) {
        return Value(Platform::path_text(path));
    };
    // An empty application id asks for the general directories, so file names add their own
    // subdirectory, for example with ${APP_NAME}.
    const FileTools::AppId any_app{};
    const std::filesystem::path home = FileTools::home_dir();
    Mapping table{
        {"HOME", text(home)},
        {"EXE_DIR", text(App::exe_directory())},
        {"USER_DIR", text(home)},
        {"USER_DATA_DIR", text(FileTools::user_data_dir(any_app))},
        {"USER_CONFIG_DIR", text(FileTools::user_config_dir(any_app))},
        {"USER_CACHE_DIR", text(FileTools::user_cache_dir(any_app))},
        {"SITE_DATA_DIR", text(FileTools::site_data_dir(any_app))},
        {"SITE_CONFIG_DIR", text(FileTools::site_config_dir(any_app))},
        {"USER_LOG_DIR", text(FileTools::user_log_dir(any_app))},
        {"CLI_LOG_FILENAME", Value(log_filename().value_or(""))},
    };
    // Empty names get no entry at all, so a placeholder for one counts as unknown instead of
    // turning into an empty piece of a path.
    if (!app_name.empty()) table.set("APP_NAME", app_name);
    if (app_author && !app_author->empty()) table.set("APP_AUTHOR", *app_author);
    if (app_version && !app_version->empty()) table.set("APP_VERSION", *app_version);
    CustomSubstitutions& custom = custom_substitutions();
    std::lock_guard lock(custom.mutex);
    // Applied after the built-in entries so that a custom value of the same name replaces them.
    // The lock is held during the copy, and the returned table is independent of later changes.
    for (const auto& [name, value] : custom.table) table.set(name, value);
    return table;
}

std::optional<Value> set_substitution(const std::string& name, Value value) {
    CustomSubstitutions& custom = custom_substitutions();
    std::lock_guard lock(custom.mutex);
    std::optional<Value> previous;
    // The old value is copied before it is overwritten, under the same lock as the change, so two
    // threads setting one name cannot both be given the same previous value.
    if (const Value* old = custom.table.find(key(name))) previous = *old;
    custom.table.set(name, std::move(value));
    return previous;
}

std::function<void(const LogCall&)> log_config(const Value& cfg) {
    // Captures `cfg` by reference and does the formatting inside the call, so building the
    // function costs next to nothing.
    return [&cfg](const LogCall& emit) {
        emit("Final logging configuration:\n%s",
             TextTools::indent(Yaml::style_yaml(App::format_config(cfg)), "  "));
    };
}

void configure_logging(const ConfigureLoggingArgs& args) {
    log().debug("Computing logging level by options: debug=%s, quiet=%s and verbose=%s", args.debug,
                args.quiet, args.verbose);
    const std::string level = logging_level_by_cli_options(args.debug, args.quiet, args.verbose);
    log().debug("Computed logging level: %s", level);
    log().debug(
        "Setting global logging level to %s. Logging config can use it by ext://Core.Logging.level",
        level);
    set_logging_level(level);

    // Only an absent name is replaced by the default; a name given as an empty text is kept.
    const std::string app_name = args.app_name ? *args.app_name : App::default_app_name();
    const std::filesystem::path log_file = compute_log_file(args, app_name);
    log().debug(
        "Setting global logging file name to %s. Logging config can use it by ${CLI_LOG_FILENAME}",
        log_file);
    // Must come before `logging_substitutions`, which reads CLI_LOG_FILENAME back through
    // `log_filename()`.
    set_log_filename(log_file);

    // The level is passed on for the case where no file is found and the default document is
    // built.
    const Value document = read_logging_config(compute_config_file(args, app_name), level);

    const Mapping substitutions =
        logging_substitutions(app_name, args.app_author, args.app_version);
    log().debug([&](const LogCall& emit) {
        emit("Available substitutions:\n%s", describe_substitutions(substitutions));
    });
    // The predicate limits substitution to `filename` entries; a "${...}" elsewhere, as in a
    // format, is not selected for it.
    const Value config = App::resolve_config_values(document, substitutions, is_filename_value);

    log().debug(log_config(config));
    dictConfig(config.as_mapping());
}

}  // namespace Core::Logging
