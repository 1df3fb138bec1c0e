#pragma once
/// Configuration of the loggers, handlers, filters and formatters from a
/// mapping (version 1 of the dictionary schema):
///
///     version: 1
///     disable_existing_loggers: false
///     formatters: {id: {format: ..., datefmt: ...} or {"()": factory, args...}}
///     filters:    {id: {"()": factory, args...} or {name: ...}}
///     handlers:   {id: {"()": factory, formatter: id, filters: [ids], level: L, args...}}
///     loggers:    {name: {level: L, handlers: [ids], filters: [ids], propagate: bool}}
///     root:       {level: L, handlers: [ids], filters: [ids]}
///
/// "()" names a factory plainly ("stream_handler") or as "ext://name"; every
/// other key of the entry that is an identifier is passed to the factory by
/// name. A text "ext://name" anywhere in an entry stands for the object of
/// that name. Names are those registered with `register_config_name`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core::Logging {

class Filter;
class Formatter;
class Handler;
class LogStream;
struct Factory;

/// A failure to apply a configuration: "Unable to configure handler
/// 'console'" and the like, caused by what went wrong with that entry.
class ConfigurationError : public ValueError {
  public:
    using ValueError::ValueError;
};

/// What a name or a factory gives.
using ConfigObject = std::variant<Value, std::shared_ptr<LogStream>, std::shared_ptr<Filter>,
                                  std::shared_ptr<Formatter>, std::shared_ptr<Handler>,
                                  std::shared_ptr<const Factory>>;

/// The named arguments of one factory call. A factory takes out what it
/// knows; arguments left over are refused.
class FactoryArgs {
  public:
    FactoryArgs(std::string factory_name, std::vector<std::pair<std::string, ConfigObject>> args);

    const std::string& factory_name() const noexcept { return factory_; }
    bool has(std::string_view name) const noexcept;
    /// Takes the argument out; absent when it was not given.
    std::optional<ConfigObject> take(std::string_view name);
    /// Takes a value argument out (absent when not given); fails with
    /// TypeError when it is an object.
    std::optional<Value> take_value(std::string_view name);
    /// A text argument; fails with TypeError when missing ("X() missing
    /// required argument: 'name'") or not a text.
    std::string take_text(std::string_view name);
    /// A text argument or `fallback` when not given; null counts as not given.
    std::optional<std::string> take_text(std::string_view name,
                                         std::optional<std::string> fallback);
    bool take_bool(std::string_view name, bool fallback);
    /// A whole-number argument or `fallback` when not given; null counts as
    /// not given. Fails with TypeError for anything else.
    std::int64_t take_int(std::string_view name, std::int64_t fallback);
    /// An object argument of type T; absent when not given; fails with
    /// TypeError when it is something else.
    template <class T>
    std::shared_ptr<T> take_object(std::string_view name) {
        auto arg = take(name);
        if (!arg) return nullptr;
        if (auto* p = std::get_if<std::shared_ptr<T>>(&*arg)) return *p;
        wrong_type(name, *arg);
    }
    /// Fails with TypeError "X() got an unexpected keyword argument 'k'" when
    /// an argument was not taken.
    void finish() const;

    [[noreturn]] void wrong_type(std::string_view name, const ConfigObject& arg) const;

  private:
    std::string factory_;
    std::vector<std::pair<std::string, ConfigObject>> args_;
    std::vector<bool> taken_;
};

/// A factory that configurations can name.
struct Factory {
    std::string name;
    std::function<ConfigObject(FactoryArgs&)> make;
};

/// Makes `object` known to configurations under `name` (replacing an earlier
/// one of that name).
void register_config_name(std::string name, ConfigObject object);
/// Makes a name known whose object is worked out each time it is resolved.
void register_config_name(std::string name, std::function<ConfigObject()> provider);
/// The object of a name; fails with ValueError "Cannot resolve 'x': no such
/// name".
ConfigObject resolve_config_name(std::string_view name);

/// Applies the configuration. Handlers known before are flushed and closed.
/// Fails with ConfigurationError naming the entry that could not be applied;
/// the entries before it stay applied.
void dictConfig(const Mapping& config);

}  // namespace Core::Logging
