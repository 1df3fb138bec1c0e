/*
 * Turns a declaration's settings into what the toolkit runs by passing the callback through a
 * chain of adders. An adder may wrap the callback, declare options on it and take its own values
 * out of the settings. What it declares is moved into the settings' parameter list at the end of
 * the chain. Command does this once, while its base class is being built.
 */
#include "Core/CmdLine/command.hpp"

#include "Core/CmdLine/configure_logging.hpp"
#include "Core/CmdLine/handle_exceptions.hpp"

namespace Core::CmdLine {

DeclaredCallback add_options(DeclSettings& settings, const std::vector<Adder>& adders) {
    // A declaration without a body has a callback that does nothing.
    if (!settings.callback) settings.callback = [](toolkit::Context&, Mapping&) { return Value(); };
    DeclaredCallback callback{settings.callback, {}, {}, {}};
    // Only the names are copied: has_param can then see the declaration's own parameters, while
    // callback.params holds just what the adders declare.
    for (const ParamPtr& p : settings.params) callback.existing_names.push_back(p->name);
    for (const Adder& adder : adders) callback = adder(std::move(callback), settings);
    // Reverse order: with parameters {a} and adders that declare b, then c, the list becomes a, c,
    // b.
    settings.params.insert(settings.params.end(), callback.params.rbegin(), callback.params.rend());
    settings.callback = callback.function;
    // A wrapper already recorded in the settings stays unless an adder has recorded a new one.
    if (callback.handle_exceptions_decorator) {
        settings.callback_exception_wrapper = callback.handle_exceptions_decorator;
    }
    // The options now belong to the settings; left here as well, they would be appended twice if
    // the callback were used again.
    callback.params.clear();
    return callback;
}

DeclaredCallback add_logging_configuration(DeclaredCallback callback, DeclSettings& settings) {
    bool enabled = settings.configure_logging.value_or(true);
    // Taken out before the enabled check, so the settings are emptied even when the layer is
    // switched off.
    LoggingLayerSettings layer{std::exchange(settings.get_logging_cfg, {}),
                               std::exchange(settings.get_log_file, {}),
                               std::exchange(settings.app_name, std::nullopt),
                               std::exchange(settings.app_author, std::nullopt),
                               std::exchange(settings.app_version, std::nullopt)};
    settings.configure_logging.reset();
    if (!enabled) return callback;
    return configure_logging_decorator(std::move(callback), std::move(layer));
}

Adder add_error_handling(MaybeUnspecified<ExceptionHandler> on_exception) {
    return [on_exception](DeclaredCallback callback, DeclSettings&) {
        // Three cases: unspecified adds no layer, a value that is absent or an empty function uses
        // the standard handler, and otherwise the given handler is used.
        if (on_exception.is_unspecified()) return callback;
        const std::optional<ExceptionHandler>& handler = on_exception.value();
        return handle_exceptions(std::move(callback),
                                 handler && *handler ? *handler : standard_handler());
    };
}

Command::Command(DeclSettings settings) : toolkit::Command(prepare(std::move(settings))) {}

void add_logging_and_error_handling(DeclSettings& settings) {
    MaybeUnspecified<ExceptionHandler> on_exception =
        settings.on_exception.is_unspecified()
            ? MaybeUnspecified<ExceptionHandler>(standard_handler())
            : settings.on_exception;
    settings.on_exception = Unspecified;
    // The error-handling adder comes last and so wraps the logging layer too, not just the body.
    add_options(settings, {add_logging_configuration, add_error_handling(on_exception)});
}

toolkit::CommandSpec Command::prepare(DeclSettings settings) {
    add_logging_and_error_handling(settings);
    return settings.toolkit_spec();
}

}  // namespace Core::CmdLine
