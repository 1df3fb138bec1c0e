/*
 * Holds the process's debug flags and declares the options that write them. Each option is tied to
 * one setter of debug_ctx, which its processing callback calls during parsing. The values are not
 * passed on as arguments, so code that needs a flag reads it from debug_ctx once parsing is done.
 */
#include "Core/CmdLine/debug_ctx.hpp"

#include "Core/CmdLine/option.hpp"

namespace Core::CmdLine {

// Its members have constant initial values, so the flags are valid, all false, even for code that
// runs during the start-up of other globals.
DebugCtx debug_ctx;

namespace {

using Setter = void (DebugCtx::*)(bool) noexcept;

// Declares a flag whose value is stored in `debug_ctx` by its processing
// callback and withheld from the callback's arguments.
DeclaredCallback declare_flag(DeclaredCallback callback, const char* param_name,
                              std::vector<std::string> decls, std::string help,
                              std::optional<std::string> advanced_help, bool advanced,
                              Setter setter) {
    // A parameter of the same name that is already there wins, and no setter is attached to it
    // here. This also makes a second application harmless, provided param_name equals the name the
    // option gets from decls.
    if (callback.has_param(param_name)) return callback;
    auto option = Option::flag(std::move(decls), std::move(help));
    option->advanced = advanced;
    option->advanced_help = std::move(advanced_help);
    // Otherwise the body would receive an argument it did not declare.
    option->expose_value = false;
    option->callback = [setter](toolkit::Context&, toolkit::Parameter&, const Value& value) {
        (debug_ctx.*setter)(static_cast<bool>(value));
        // The value is handed back unchanged, so storing it does not alter the result of
        // processing.
        return value;
    };
    callback.declare(std::move(option));
    return callback;
}

}  // namespace

DeclaredCallback debug_option(DeclaredCallback callback) {
    return declare_flag(std::move(callback), "debug", {"--debug/--no-debug", "-d"},
                        "Show debug info.",
                        "Show full error stack on exception and set logging level to DEBUG.", false,
                        &DebugCtx::set_debug);
}

DeclaredCallback verbose_option(DeclaredCallback callback) {
    return declare_flag(std::move(callback), "verbose", {"--verbose/--no-verbose", "-v"},
                        "Enable additional output.",
                        "Enable additional output and set logging level to INFO.", false,
                        &DebugCtx::set_verbose);
}

DeclaredCallback quiet_option(DeclaredCallback callback) {
    return declare_flag(std::move(callback), "quiet", {"--quiet/--no-quiet", "-q"},
                        "Suppress output.",
                        "Suppress output and if --verbose is used set logging level to WARNING.",
                        false, &DebugCtx::set_quiet);
}

// Unlike the other three, this flag has no negative form and is marked advanced.
DeclaredCallback debug_logging_config_option(DeclaredCallback callback) {
    return declare_flag(std::move(callback), "debug_logging_config", {"--debug-logging-config"},
                        "Show details of logging configuration.", std::nullopt, true,
                        &DebugCtx::set_debug_logging_config);
}

}  // namespace Core::CmdLine
