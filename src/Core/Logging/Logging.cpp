/*
 * Keeps the process-wide level and log file name, and teaches the configuration registry how to
 * build the package's handlers, formatters and filters. Each setting lives in a function-local
 * static with its own mutex and keeps the first text it gets. register_logging_names fills the
 * registry with factories, ready-made streams and one function that looks up the level. A factory
 * written out here takes its arguments by name from FactoryArgs, calls finish, and only then
 * builds the object, which it returns as a pointer to the base class; the rotating handlers read
 * their arguments in their own from_config.
 */
#include "Core/Logging/Logging.hpp"

#include <mutex>

#include "Core/Logging/AddColorLevelNameFilter.hpp"
#include "Core/Logging/AddLoggerNameShortcutFilter.hpp"
#include "Core/Logging/AddLoggingScopeIndentFilter.hpp"
#include "Core/Logging/PrefixedFormatter.hpp"
#include "Core/Logging/StripAnsiFilter.hpp"
#include "Core/Logging/dict_config.hpp"
#include "Core/Logging/handler.hpp"
#include "Core/Logging/rotating_bz2_file_handler.hpp"
#include "Core/Logging/rotating_file_handler.hpp"
#include "Core/Logging/timed_rotating_file_handler.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "Core/resources.hpp"

namespace Core::Logging {

namespace {

/// A process-wide text that the first setting fixes.
struct ProcessSetting {
    // Guards value: loggers and configuration may run on different threads, so both methods hold
    // it for their whole body.
    std::mutex mutex;
    std::optional<std::string> value;

    // Returns a copy, so the caller can use the text after the lock is released.
    std::optional<std::string> get() {
        std::lock_guard lock(mutex);
        return value;
    }
    // Check and assignment share one lock, so of two racing callers exactly one wins. A later call
    // is ignored without an error: after "INFO", setting "DEBUG" leaves "INFO".
    void set_once(std::string_view text) {
        std::lock_guard lock(mutex);
        if (!value) value = std::string(text);
    }
};

// The static is built on the first call, which the language makes thread-safe, so the setting can
// be used even while other globals are still being initialized.
ProcessSetting& process_level() {
    static ProcessSetting level;
    return level;
}

ProcessSetting& process_log_filename() {
    static ProcessSetting name;
    return name;
}

/// An optional whole-number argument; anything else is a programming error.
std::optional<std::int64_t> whole_number(FactoryArgs& args, std::string_view name) {
    // An absent argument and an explicit null both end as nullopt, so a document can write null to
    // mean "no limit".
    auto v = args.take_value(name);
    if (!v || v->is_null()) return std::nullopt;
    // No conversion is tried: a number written as text is refused with the argument's name and the
    // type found.
    if (!v->is_int())
        throw AssertionError(std::string(name) + " must be an integer, not " + type_name(*v));
    return v->as_int();
}

// Gives the filters and the formatter a plain string: both a missing argument and an empty
// optional become empty text.
std::string text_or_empty(FactoryArgs& args, std::string_view name) {
    return args.take_text(name, std::string()).value_or(std::string());
}

using Make = std::function<ConfigObject(FactoryArgs&)>;

/// Registers a factory; failures name it by its last part ("PrefixedFormatter()").
void factory(std::string name, Make make) {
    // For "Core.Logging.PrefixedFormatter" the short name is "PrefixedFormatter". A name without a
    // dot, such as "file_handler", stays whole, because rfind returns npos and npos + 1 wraps to
    // 0. The short name must be cut here, before the full name is moved into the registry.
    auto f =
        std::make_shared<const Factory>(Factory{name.substr(name.rfind('.') + 1), std::move(make)});
    register_config_name(std::move(name), ConfigObject(std::move(f)));
}

ConfigObject make_stream_handler(FactoryArgs& args) {
    auto stream = args.take_object<LogStream>("stream");
    args.finish();
    return std::shared_ptr<Handler>(std::make_shared<StreamHandler>(std::move(stream)));
}

ConfigObject make_file_handler(FactoryArgs& args) {
    std::string filename = args.take_text("filename");
    FileHandler::Options options;
    // The default mode is the one that Options itself starts with, so it is defined in a single
    // place.
    options.mode = *args.take_text("mode", options.mode);
    options.encoding = args.take_text("encoding", std::nullopt);
    options.delay = args.take_bool("delay", false);
    args.finish();
    // Converted to the base class pointer explicitly, so the configuration object holds a Handler
    // whatever the concrete class is.
    return std::shared_ptr<Handler>(
        std::make_shared<FileHandler>(std::move(filename), std::move(options)));
}

ConfigObject make_formatter(FactoryArgs& args) {
    auto fmt = args.take_text("format", std::nullopt);
    auto datefmt = args.take_text("datefmt", std::nullopt);
    auto style = *args.take_text("style", "%");
    args.finish();
    return std::shared_ptr<Formatter>(std::make_shared<Formatter>(fmt, datefmt, style));
}

}  // namespace

CallableMsgLoggerAdapter getLogger(std::string_view name) {
    return CallableMsgLoggerAdapter(get_logger(name));
}

std::optional<std::string> level() { return process_level().get(); }

void set_logging_level(std::string_view level) { process_level().set_once(level); }

std::optional<std::string> log_filename() { return process_log_filename().get(); }

void set_log_filename(const std::optional<std::filesystem::path>& name) {
    // Without a name, only the extension of the executable's path is replaced: "app.exe" gives
    // "app.log". The path is worked out even when a name is already set, and set_once then drops
    // it.
    std::filesystem::path file =
        name ? *name : resources::detail::running_executable().replace_extension(".log");
    process_log_filename().set_once(Platform::path_text(file));
}

void register_logging_names() {
    factory("stream_handler", make_stream_handler);
    factory("file_handler", make_file_handler);
    factory("Formatter", make_formatter);
    register_config_name("stdout", ConfigObject(stdout_log_stream()));
    register_config_name("stderr", ConfigObject(stderr_log_stream()));
    register_config_name("sys.stdout", ConfigObject(stdout_log_stream()));
    register_config_name("sys.stderr", ConfigObject(stderr_log_stream()));
    // Registered as a function rather than a value, so the level is read when the function runs
    // and not at registration; set_logging_level may therefore come later. While no level is set,
    // it yields a null value.
    register_config_name("Core.Logging.level", std::function<ConfigObject()>([] {
                             auto name = level();
                             return ConfigObject(name ? Value(*name) : Value());
                         }));

    factory("Core.Logging.AddColorLevelNameFilter", [](FactoryArgs& args) {
        std::string field = args.take_text("record_field");
        std::string format = *args.take_text("format", "{}");
        std::string name = text_or_empty(args, "name");
        args.finish();
        return ConfigObject(std::shared_ptr<Filter>(
            std::make_shared<AddColorLevelNameFilter>(field, format, name)));
    });
    factory("Core.Logging.AddLoggerNameShortcutFilter", [](FactoryArgs& args) {
        std::string field = args.take_text("record_field");
        std::string prefix = *args.take_text("prefix", "...");
        std::string name = text_or_empty(args, "name");
        // Both limits may stay absent; the filter then skips the step concerned, as it also does
        // for 0 or a negative number.
        auto part_count = whole_number(args, "part_count");
        auto max_size = whole_number(args, "max_size");
        args.finish();
        return ConfigObject(std::shared_ptr<Filter>(std::make_shared<AddLoggerNameShortcutFilter>(
            field, prefix, name, part_count, max_size)));
    });
    factory("Core.Logging.AddLoggingScopeIndentFilter", [](FactoryArgs& args) {
        std::string indent = args.take_text("indent");
        std::string field = args.take_text("record_field");
        std::string name = text_or_empty(args, "name");
        args.finish();
        // The constructor takes the indentation before the field name. Both are strings, so
        // swapping them would still compile.
        return ConfigObject(std::shared_ptr<Filter>(
            std::make_shared<AddLoggingScopeIndentFilter>(indent, field, name)));
    });
    factory("Core.Logging.StripAnsiFilter", [](FactoryArgs& args) {
        std::string name = text_or_empty(args, "name");
        args.finish();
        return ConfigObject(std::shared_ptr<Filter>(std::make_shared<StripAnsiFilter>(name)));
    });
    factory("Core.Logging.PreciseTimeFormatter", [](FactoryArgs& args) {
        auto fmt = args.take_text("format", std::nullopt);
        auto datefmt = args.take_text("datefmt", std::nullopt);
        auto style = *args.take_text("style", "%");
        args.finish();
        return ConfigObject(std::shared_ptr<Formatter>(
            std::make_shared<PreciseTimeFormatter>(fmt, datefmt, style)));
    });
    factory("Core.Logging.PrefixedFormatter", [](FactoryArgs& args) {
        // These two are checked by hand because they are taken below with a default, which would
        // let a missing one pass unnoticed. The format is tested first, so it is the one reported
        // when both are missing.
        for (std::string_view required : {"format", "prefix"})
            if (!args.has(required))
                throw TypeError(args.factory_name() +
                                "() missing required argument: " + repr(required));
        auto fmt = args.take_text("format", std::nullopt);
        auto prefix = args.take_text("prefix", std::nullopt);
        std::string indent = text_or_empty(args, "indent");
        bool color = args.take_bool("color", true);
        auto datefmt = args.take_text("datefmt", std::nullopt);
        auto style = *args.take_text("style", "%");
        args.finish();
        // The main format and the prefix have the same type, as do other neighbours here, so the
        // compiler does not catch a wrong order.
        return ConfigObject(std::shared_ptr<Formatter>(
            std::make_shared<PrefixedFormatter>(fmt, prefix, indent, color, datefmt, style)));
    });
    // The file handlers' code runs only for a document that names them.
    factory("Core.Logging.RotatingFileHandler",
            [](FactoryArgs& args) { return ConfigObject(RotatingFileHandler::from_config(args)); });
    factory("Core.Logging.RotatingBz2FileHandler", [](FactoryArgs& args) {
        return ConfigObject(RotatingBz2FileHandler::from_config(args));
    });
    factory("Core.Logging.TimedRotatingFileHandler", [](FactoryArgs& args) {
        return ConfigObject(TimedRotatingFileHandler::from_config(args));
    });
}

}  // namespace Core::Logging
