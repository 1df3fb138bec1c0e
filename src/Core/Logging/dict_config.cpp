#include "Core/Logging/dict_config.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "Core/Logging/Logging.hpp"
#include "Core/Logging/filter.hpp"
#include "Core/Logging/formatter.hpp"
#include "Core/Logging/handler.hpp"
#include "Core/Logging/logger.hpp"

namespace Core::Logging {

namespace {

constexpr std::string_view ext_prefix = "ext://";

struct NameTable {
    std::mutex mutex;
    // Maps each name to a function that gives the object when asked. `std::less<>` allows a lookup
    // by `string_view` without building a string.
    std::map<std::string, std::function<ConfigObject()>, std::less<>> names;
};

NameTable& name_table() {
    static NameTable table;
    return table;
}

// Names the alternative held, for error messages. `std::visit` needs an overload for every
// alternative, so a new one in `ConfigObject` needs one here too.
std::string kind_of(const ConfigObject& object) {
    struct Kind {
        std::string operator()(const Value& v) const { return type_name(v); }
        std::string operator()(const std::shared_ptr<LogStream>&) const { return "stream"; }
        std::string operator()(const std::shared_ptr<Filter>&) const { return "filter"; }
        std::string operator()(const std::shared_ptr<Formatter>&) const { return "formatter"; }
        std::string operator()(const std::shared_ptr<Handler>&) const { return "handler"; }
        std::string operator()(const std::shared_ptr<const Factory>&) const { return "factory"; }
    };
    return std::visit(Kind{}, object);
}

// Decides which keys of an entry can be factory arguments: "max_bytes" passes, while "()", "2nd"
// and the empty text do not. Bytes from 0x80 up are accepted, which lets in every non-ASCII UTF-8
// character.
bool is_identifier(const Value& key) {
    if (!key.is_text()) return false;
    const std::string& k = key.as_text();
    if (k.empty() || (k[0] >= '0' && k[0] <= '9')) return false;
    return std::all_of(k.begin(), k.end(), [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
    });
}

std::string_view ext_name(const Value& v) {
    if (!v.is_text()) return {};
    std::string_view text = v.as_text();
    return text.starts_with(ext_prefix) ? text.substr(ext_prefix.size()) : std::string_view{};
}

/// A value with every "ext://" text inside it replaced by the value it names.
Value convert_value(const Value& v) {
    // The named value is returned as it is, so references inside it are not followed. Only a plain
    // value fits here, because the result may be an item of a list or mapping; a stream or handler
    // is refused.
    if (auto name = ext_name(v); !name.empty()) {
        ConfigObject object = resolve_config_name(name);
        if (auto* value = std::get_if<Value>(&object)) return *value;
        throw TypeError(repr(v.as_text()) + " names a " + kind_of(object) + ", not a value");
    }
    if (v.is_mapping()) {
        Mapping m;
        // The copy keeps the kind of the original mapping, and below that of the sequence, so
        // conversion changes only the items. Keys are not converted.
        m.set_kind(v.as_mapping().kind());
        for (const auto& [key, item] : v.as_mapping()) m.set(key, convert_value(item));
        return m;
    }
    if (v.is_sequence()) {
        Sequence s({}, v.as_sequence().sequence_kind());
        for (const auto& item : v.as_sequence()) s.push_back(convert_value(item));
        return s;
    }
    return v;
}

/// An entry's value as what it stands for: the object of an "ext://" text,
/// otherwise the value with its nested references resolved.
ConfigObject convert(const Value& v) {
    // Unlike `convert_value`, a direct reference may name any object here. A stream given as the
    // argument itself is passed on as a stream, while the same reference inside a list ends in a
    // TypeError.
    if (auto name = ext_name(v); !name.empty()) return resolve_config_name(name);
    return convert_value(v);
}

// Returns a reference into `v`, so the configuration must stay alive and unchanged while entries
// are in use.
const Mapping& as_entry(const Value& v, std::string_view what) {
    if (!v.is_mapping())
        throw TypeError(std::string(what) + " must be a mapping, not " + type_name(v));
    return v.as_mapping();
}

const Mapping& section(const Mapping& config, std::string_view name) {
    // A section that is absent or null is read as an empty one, so callers can loop without a
    // test. It is static because a reference to it is returned.
    static const Mapping empty;
    const Value* v = config.find(key(name));
    if (!v || v->is_null()) return empty;
    return as_entry(*v, "'" + std::string(name) + "'");
}

// Ids are compared as text, so the number 1 in a list matches an entry whose key is the text "1".
// A single id outside a list is refused: "console" must be written as a list of one.
std::vector<std::string> id_list(const Value& v) {
    Value list = convert_value(v);
    std::vector<std::string> ids;
    if (list.is_sequence()) {
        for (const auto& item : list.as_sequence()) ids.push_back(to_string(item));
    } else {
        throw TypeError("a list of ids is needed, not " + type_name(list));
    }
    return ids;
}

std::shared_ptr<const Factory> factory_of(const Value& spec) {
    Value plain = spec.without_confidential();
    if (!plain.is_text()) throw TypeError("'()' must name a factory, not " + type_name(plain));
    std::string_view name = plain.as_text();
    if (name.starts_with(ext_prefix)) name.remove_prefix(ext_prefix.size());
    ConfigObject object = resolve_config_name(name);
    if (auto* factory = std::get_if<std::shared_ptr<const Factory>>(&object)) return *factory;
    throw TypeError(repr(name) + " is a " + kind_of(object) + ", not a factory");
}

/// Calls the factory of an entry with the entry's identifier keys, leaving
/// out `skip`.
ConfigObject make_custom(const Mapping& entry, std::initializer_list<std::string_view> skip = {}) {
    // The entry must have a "()" key; the builders test for it before they call this.
    auto factory = factory_of(entry.at(key("()")));
    std::vector<std::pair<std::string, ConfigObject>> args;
    for (const auto& [k, v] : entry) {
        // Passes over the "()" key itself, and silently over any other key that is no identifier.
        if (!is_identifier(k)) continue;
        if (std::find(skip.begin(), skip.end(), k.as_text()) != skip.end()) continue;
        args.emplace_back(k.as_text(), convert(v));
    }
    // The factory takes the arguments it knows from `factory_args`, so `finish` can run only after
    // `make`. If a misspelt key is left over, the object just made is dropped and the error names
    // the key.
    FactoryArgs factory_args(factory->name, std::move(args));
    ConfigObject result = factory->make(factory_args);
    factory_args.finish();
    return result;
}

// Checks what a factory returned before it is used as a `T`; a null pointer of the right type is
// refused as well.
template <class T>
std::shared_ptr<T> expect(ConfigObject object, std::string_view what) {
    if (auto* p = std::get_if<std::shared_ptr<T>>(&object)) {
        if (*p) return *p;
    }
    throw TypeError("the factory made a " + kind_of(object) + ", not a " + std::string(what));
}

/// Wraps the failure being handled as the failure to configure an entry.
[[noreturn]] void unable(std::string_view what, std::string_view id) {
    // Must be called from inside a catch block, since `std::current_exception` supplies the cause
    // and would be null elsewhere.
    throw ConfigurationError("Unable to configure " + std::string(what) + " " + repr(id),
                             std::current_exception());
}

// The parts made so far, by id. Ownership is shared: a handler named by two loggers is one object,
// and it stays alive through them when this table goes away at the end of `dictConfig`.
struct Built {
    std::map<std::string, std::shared_ptr<Formatter>, std::less<>> formatters;
    std::map<std::string, std::shared_ptr<Filter>, std::less<>> filters;
    std::map<std::string, std::shared_ptr<Handler>, std::less<>> handlers;
};

std::shared_ptr<Formatter> build_formatter(const Mapping& entry) {
    if (entry.contains(key("()"))) return expect<Formatter>(make_custom(entry), "formatter");
    // An absent or null entry stays unset and is passed on as such, which leaves the choice of a
    // default to `Formatter`.
    std::optional<std::string> fmt, datefmt;
    std::string style = "%";
    if (const Value* v = entry.find(key("format")); v && !v->is_null())
        fmt = to_string(convert_value(*v));
    if (const Value* v = entry.find(key("datefmt")); v && !v->is_null())
        datefmt = to_string(convert_value(*v));
    if (const Value* v = entry.find(key("style")); v && !v->is_null())
        style = to_string(convert_value(*v));
    return std::make_shared<Formatter>(fmt, datefmt, style);
}

std::shared_ptr<Filter> build_filter(const Mapping& entry) {
    if (entry.contains(key("()"))) return expect<Filter>(make_custom(entry), "filter");
    std::string name;
    if (const Value* v = entry.find(key("name")); v && !v->is_null())
        name = to_string(convert_value(*v));
    return std::make_shared<Filter>(name);
}

// Serves handlers and loggers alike; `Target` needs only `addFilter`. An unknown id is thrown as a
// KeyError inside the try block so that it becomes the cause of the ValueError, just like a
// failure of `addFilter`.
template <class Target>
void add_filters(Target& target, const Value& ids, const Built& built) {
    for (const auto& id : id_list(ids)) {
        try {
            auto it = built.filters.find(id);
            if (it == built.filters.end()) throw KeyError(repr(id));
            target.addFilter(it->second);
        } catch (...) {
            throw ValueError("Unable to add filter " + repr(id), std::current_exception());
        }
    }
}

std::shared_ptr<Handler> build_handler(const std::string& id, const Mapping& entry,
                                       const Built& built) {
    std::shared_ptr<Formatter> formatter;
    // The formatter is looked up before the handler is made, so a wrong id is reported before a
    // factory has opened a file or stream.
    if (const Value* v = entry.find(key("formatter")); v && !v->is_null()) {
        std::string formatter_id = to_string(convert_value(*v));
        auto it = built.formatters.find(formatter_id);
        if (it == built.formatters.end())
            throw ValueError("Unable to set formatter " + repr(formatter_id),
                             std::make_exception_ptr(KeyError(repr(formatter_id))));
        formatter = it->second;
    }
    if (!entry.contains(key("()"))) throw ValueError("the handler names no factory ('()')");
    // These three keys are applied by the lines below and not by the factory. If they were passed
    // on, a factory that does not take them would fail in `finish`.
    auto handler =
        expect<Handler>(make_custom(entry, {"formatter", "filters", "level"}), "handler");
    handler->set_name(id);
    if (formatter) handler->setFormatter(formatter);
    if (const Value* v = entry.find(key("level")); v && !v->is_null())
        handler->setLevel(check_level(convert_value(*v)));
    if (const Value* v = entry.find(key("filters")); v && !v->is_null())
        add_filters(*handler, *v, built);
    return handler;
}

void configure_logger(Logger& logger, const Mapping& entry, const Built& built, bool is_root) {
    if (const Value* v = entry.find(key("level")); v && !v->is_null())
        logger.setLevel(check_level(convert_value(*v)));
    // Runs even when the entry has no `handlers`, so a named logger keeps none of its earlier
    // ones. Filters differ: they are cleared only when the entry lists new ones.
    logger.clearHandlers();
    if (const Value* v = entry.find(key("handlers")); v && !v->is_null()) {
        for (const auto& id : id_list(*v)) {
            try {
                auto it = built.handlers.find(id);
                if (it == built.handlers.end()) throw KeyError(repr(id));
                logger.addHandler(it->second);
            } catch (...) {
                throw ValueError("Unable to add handler " + repr(id), std::current_exception());
            }
        }
    }
    if (const Value* v = entry.find(key("filters")); v && !v->is_null()) {
        logger.clearFilters();
        add_filters(logger, *v, built);
    }
    // The root takes neither setting from its entry. Any other named logger is switched on again,
    // even if an earlier configuration disabled it, while an absent `propagate` keeps its current
    // value.
    if (!is_root) {
        if (const Value* v = entry.find(key("propagate")); v && !v->is_null())
            logger.propagate = static_cast<bool>(convert_value(*v));
        logger.disabled = false;
    }
}

}  // namespace

// FactoryArgs

FactoryArgs::FactoryArgs(std::string factory_name,
                         std::vector<std::pair<std::string, ConfigObject>> args)
    : factory_(std::move(factory_name)), args_(std::move(args)), taken_(args_.size(), false) {}

// An argument already taken no longer counts as present.
bool FactoryArgs::has(std::string_view name) const noexcept {
    for (size_t i = 0; i < args_.size(); ++i)
        if (!taken_[i] && args_[i].first == name) return true;
    return false;
}

// Marks the argument as claimed and returns a copy. A second `take` of the same name gives
// nothing, and what is never claimed is reported by `finish`.
std::optional<ConfigObject> FactoryArgs::take(std::string_view name) {
    for (size_t i = 0; i < args_.size(); ++i) {
        if (!taken_[i] && args_[i].first == name) {
            taken_[i] = true;
            return args_[i].second;
        }
    }
    return std::nullopt;
}

std::optional<Value> FactoryArgs::take_value(std::string_view name) {
    auto arg = take(name);
    if (!arg) return std::nullopt;
    if (auto* v = std::get_if<Value>(&*arg)) return *v;
    // Reached when the argument is an object such as a stream where a plain value is needed;
    // `wrong_type` throws.
    wrong_type(name, *arg);
}

// The required form: a missing argument is an error, and so is null, which is neither text nor
// path. A path is accepted and given as its text.
std::string FactoryArgs::take_text(std::string_view name) {
    auto v = take_value(name);
    if (!v) throw TypeError(factory_ + "() missing required argument: " + repr(name));
    if (v->is_text()) return v->as_text();
    if (v->is_path()) return v->as_path().text;
    throw TypeError(factory_ + "() argument " + repr(name) + " must be str, not " + type_name(*v));
}

std::optional<std::string> FactoryArgs::take_text(std::string_view name,
                                                  std::optional<std::string> fallback) {
    auto v = take_value(name);
    // Here null means the same as a missing argument, so a configuration can ask for the default
    // explicitly; the bool and int forms do likewise.
    if (!v || v->is_null()) return fallback;
    if (v->is_text()) return v->as_text();
    if (v->is_path()) return v->as_path().text;
    throw TypeError(factory_ + "() argument " + repr(name) + " must be str, not " + type_name(*v));
}

bool FactoryArgs::take_bool(std::string_view name, bool fallback) {
    auto v = take_value(name);
    if (!v || v->is_null()) return fallback;
    if (v->is_bool()) return v->as_bool();
    throw TypeError(factory_ + "() argument " + repr(name) + " must be bool, not " + type_name(*v));
}

// Nothing is converted: the text "10" is a TypeError and not the number 10.
std::int64_t FactoryArgs::take_int(std::string_view name, std::int64_t fallback) {
    auto v = take_value(name);
    if (!v || v->is_null()) return fallback;
    if (v->is_int()) return v->as_int();
    throw TypeError(factory_ + "() argument " + repr(name) + " must be int, not " + type_name(*v));
}

// Throws for the first argument that nobody took, in the order of the entry's keys.
void FactoryArgs::finish() const {
    for (size_t i = 0; i < args_.size(); ++i)
        if (!taken_[i])
            throw TypeError(factory_ + "() got an unexpected keyword argument " +
                            repr(args_[i].first));
}

void FactoryArgs::wrong_type(std::string_view name, const ConfigObject& arg) const {
    throw TypeError(factory_ + "() argument " + repr(name) +
                    " has the wrong type: " + kind_of(arg));
}

// Names

void register_config_name(std::string name, ConfigObject object) {
    // The provider returns a copy of the captured object, so a name registered with a shared
    // pointer gives the same filter, stream or handler at every lookup.
    register_config_name(std::move(name),
                         std::function<ConfigObject()>([object] { return object; }));
}

void register_config_name(std::string name, std::function<ConfigObject()> provider) {
    auto& table = name_table();
    std::lock_guard lock(table.mutex);
    // Registering a name again replaces its provider; objects already resolved are not affected.
    table.names.insert_or_assign(std::move(name), std::move(provider));
}

ConfigObject resolve_config_name(std::string_view name) {
    static std::once_flag builtins;
    // Runs once, before the first lookup, and outside the lock below: `register_config_name` locks
    // the same mutex, which one thread cannot lock twice.
    std::call_once(builtins, register_logging_names);
    std::function<ConfigObject()> provider;
    {
        auto& table = name_table();
        std::lock_guard lock(table.mutex);
        auto it = table.names.find(name);
        if (it == table.names.end())
            throw ValueError("Cannot resolve " + repr(name) + ": no such name");
        // Copied so that the provider can be called after the lock is released. It may then take
        // long, or register and resolve names itself, without blocking on this mutex.
        provider = it->second;
    }
    return provider();
}

// The configuration

void dictConfig(const Mapping& config) {
    // These checks come before `shutdown()`, so a document refused for its version or for
    // `incremental` leaves the handlers in use open.
    const Value* version = config.find(key("version"));
    if (!version) throw ValueError("dictionary doesn't specify a version");
    if (!(*version == Value(1))) throw ValueError("Unsupported version: " + to_string(*version));
    if (const Value* incremental = config.find(key("incremental"));
        incremental && static_cast<bool>(*incremental))
        throw ValueError("incremental configuration is not supported");
    // Applies when the key is absent: loggers that exist but are not named are then disabled.
    bool disable_existing = true;
    if (const Value* v = config.find(key("disable_existing_loggers")))
        disable_existing = static_cast<bool>(*v);

    // Handlers of earlier configurations are flushed and closed first.
    shutdown();

    // Filled in the order of need. Each section can refer only to sections built before it, and an
    // id that is not there yet counts as unknown.
    Built built;
    for (const auto& [id, entry] : section(config, "formatters")) {
        try {
            built.formatters[to_string(id)] = build_formatter(as_entry(entry, "a formatter entry"));
        } catch (...) {
            unable("formatter", to_string(id));
        }
    }
    for (const auto& [id, entry] : section(config, "filters")) {
        try {
            built.filters[to_string(id)] = build_filter(as_entry(entry, "a filter entry"));
        } catch (...) {
            unable("filter", to_string(id));
        }
    }
    // Pointers into `config` avoid copying the entries; they stay valid because the configuration
    // is not changed here.
    std::vector<std::pair<std::string, const Value*>> handler_entries;
    for (const auto& [id, entry] : section(config, "handlers"))
        handler_entries.emplace_back(to_string(id), &entry);
    // Handlers are made in the order of their ids, whatever the order in the document, so "a" is
    // made before "b" even if it is written after it.
    std::sort(handler_entries.begin(), handler_entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, entry] : handler_entries) {
        try {
            built.handlers[id] = build_handler(id, as_entry(*entry, "a handler entry"), built);
        } catch (...) {
            unable("handler", id);
        }
    }

    // Loggers that exist but are not named keep going only when they hang
    // below a named one (reset) or when existing loggers stay enabled.
    std::vector<std::string> existing = logger_names();
    std::vector<std::string> children;
    const Mapping& loggers = section(config, "loggers");
    for (const auto& [name_value, entry] : loggers) {
        std::string name = to_string(name_value);
        auto it = std::find(existing.begin(), existing.end(), name);
        if (it != existing.end()) {
            std::string below = name + '.';
            for (auto c = std::next(it); c != existing.end() && c->starts_with(below); ++c)
                children.push_back(*c);
            // What remains in `existing` after the loop are the loggers that the document does not
            // name. If both "app" and "app.db" are named, "app.db" is removed in its own turn and
            // keeps its settings, even if it was listed among the children of "app".
            existing.erase(it);
        }
        try {
            // `get_logger` also serves names that were not among the existing loggers, so an entry
            // may configure a logger before any code has used it.
            configure_logger(get_logger(name), as_entry(entry, "a logger entry"), built, false);
        } catch (...) {
            unable("logger", name);
        }
    }
    for (const auto& name : existing) {
        Logger& logger = get_logger(name);
        if (std::find(children.begin(), children.end(), name) != children.end()) {
            // With no level and no handlers of its own, and with propagation on, such a logger
            // passes its records up to the named logger above it. Its `disabled` flag is not
            // touched.
            logger.setLevel(NOTSET);
            logger.clearHandlers();
            logger.propagate = true;
        } else {
            // Assigned in both directions: with `disable_existing_loggers` false, a logger that an
            // earlier configuration disabled is enabled again.
            logger.disabled = disable_existing;
        }
    }
    // An absent or null root entry leaves the root's level and its list of handlers as they are.
    // It has no id, hence the separate message instead of `unable`.
    if (const Value* root = config.find(key("root")); root && !root->is_null()) {
        try {
            configure_logger(root_logger(), as_entry(*root, "the root entry"), built, true);
        } catch (...) {
            throw ConfigurationError("Unable to configure root logger", std::current_exception());
        }
    }
}

}  // namespace Core::Logging
