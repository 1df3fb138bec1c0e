#pragma once
/// How groups and commands of the framework are declared: a settings record
/// that the layers read and take their own settings out of, and a callback
/// that carries the options declared on it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/CmdLine/exception_handler.hpp"
#include "Core/CmdLine/toolkit/command.hpp"
#include "Core/Logging/configure_logging.hpp"
#include "Core/unspecified.hpp"

namespace Core::CmdLine {

using toolkit::Callback;
using toolkit::CommandPtr;
using toolkit::ParamPtr;

/// Wraps a callback in another.
using CallbackWrapper = std::function<Callback(Callback)>;

/// A callback with the options declared on it (in declaration order) and
/// the error-handling wrapper recorded on it for the commands of a group.
struct DeclaredCallback {
    Callback function;
    std::vector<ParamPtr> params;
    /// Names of parameters the declaration already has.
    std::vector<std::string> existing_names;
    CallbackWrapper handle_exceptions_decorator;

    /// Whether a parameter of this name is declared on the callback.
    bool has_param(std::string_view name) const;
    /// Declares `param` on the callback.
    void declare(ParamPtr param) { params.push_back(std::move(param)); }
};

struct DeclSettings;

/// Gives the command wrapper for a declaration (its names and settings).
using MakeCommandDecorator =
    std::function<CallbackWrapper(const std::vector<std::string>&, const DeclSettings&)>;

/// Computes a file from (application name, author, version), or absent.
using GetFileFunction = Logging::GetFileFunction;

/// Builds the command object of a declaration.
using CommandClass = std::function<CommandPtr(toolkit::CommandSpec)>;

/// The settings of a group or command declaration. The framework layers take
/// their settings out (reset them) before the toolkit sees the rest.
struct DeclSettings {
    /// The declaration's positional arguments: its name.
    std::vector<std::string> names;
    Callback callback;
    std::vector<ParamPtr> params;
    std::optional<std::string> help;
    std::optional<std::string> short_help;
    std::optional<std::string> epilog;
    bool hidden = false;
    toolkit::ContextSettings context_settings;

    // Basic and advanced help, prefixes, wrappers.
    std::optional<bool> advanced;
    std::optional<std::string> advanced_help;
    std::optional<bool> accept_command_prefixes;
    MakeCommandDecorator make_command_decorator;
    CommandClass cls;

    // Error handling.
    MaybeUnspecified<ExceptionHandler> on_exception;

    // Logging configuration.
    std::optional<bool> configure_logging;
    GetFileFunction get_logging_cfg;
    GetFileFunction get_log_file;
    std::optional<std::string> app_name;
    std::optional<std::string> app_author;
    std::optional<std::string> app_version;

    /// The error-handling wrapper recorded on the final callback.
    CallbackWrapper callback_exception_wrapper;

    /// The declaration's name: its first positional argument.
    std::string name() const { return names.empty() ? std::string() : names.front(); }
    /// What the toolkit gets: the name, callback, parameters and help texts.
    toolkit::CommandSpec toolkit_spec() const;
};

/// An adder: takes the callback and the settings, may take its own settings
/// out, wrap the callback and declare options on it, and returns the
/// callback to use.
using Adder = std::function<DeclaredCallback(DeclaredCallback, DeclSettings&)>;

}  // namespace Core::CmdLine
