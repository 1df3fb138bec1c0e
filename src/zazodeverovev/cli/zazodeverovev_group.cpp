/*
 * Declares the top command group on first use, wraps its commands with call tracing and runs it on
 * the stored process arguments. Commands attach themselves through zazodeverovev(), which hands
 * out the same group each time, so they must be registered before run_zazodeverovev. Failures at
 * the group level and around the whole run both go to _handle_user_error, which reports through
 * one shared logger.
 */
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

#include <algorithm>

#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/exception_handler.hpp"
#include "Core/CmdLine/format_cmdline.hpp"
#include "Core/CmdLine/rich_help_formatter.hpp"
#include "Core/Logging/log_func_call.hpp"
#include "Core/TextTools/utf8.hpp"
#include "Core/Win/console.hpp"
#include "Core/process_arguments.hpp"
#include "zazodeverovev/impl/logging.hpp"
#include "zazodeverovev/impl/names.hpp"

namespace zazodeverovev::cli {

using Core::Value;
using namespace Core::CmdLine;
using impl::PROG_NAME;

const Core::Logging::CallableMsgLoggerAdapter& entry_point_log() {
    static const auto log = impl::base_logger().getChild("entry-point");
    return log;
}

const Core::Logging::CallableMsgLoggerAdapter& exception_log() {
    static const auto log = impl::base_logger().getChild("exception");
    return log;
}

const Core::Logging::CallableMsgLoggerAdapter& cmdline_log() {
    static const auto log = impl::base_logger().getChild("cmdline");
    return log;
}

Value _handle_user_error(const std::exception_ptr& exc) {
    return handle_user_error(exc, &exception_log().logger());
}

CallbackWrapper _make_command_decorator(const std::vector<std::string>& args, const DeclSettings&) {
    // The first declared name labels the command's logger; with no names the label is empty.
    std::string name = args.empty() ? std::string() : args.front();
    return [name](Callback body) -> Callback {
        // The child logger is made once per command, at registration, and copied into the wrapper,
        // which outlives this call.
        auto log = entry_point_log().getChild(name);
        // The command's bound arguments are its parameter values by name.
        return [log, name, body = std::move(body)](toolkit::Context& ctx, Core::Mapping& kwargs) {
            // Guards the copying of names and values, so a run without DEBUG goes straight to the
            // body.
            if (log.isEnabledFor(Core::Logging::DEBUG)) {
                std::vector<std::string> names;
                std::vector<Value> values;
                for (const auto& [key, value] : kwargs) {
                    names.push_back(Core::to_string(key));
                    values.push_back(value);
                }
                Core::Logging::detail::log_function_call(log.logger(), name, names, values);
            }
            return body(ctx, kwargs);
        };
    };
}

void _log_cmdline_call(const Core::Logging::LogCall& log) {
    std::vector<std::string> words{std::string(PROG_NAME)};
    const std::vector<std::string>& arguments = Core::process_arguments();
    // PROG_NAME already stands first, so arguments "extract" and "out" follow it as the second and
    // third words.
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::string msg = "User invoked: " + format_cmdline(words);
    // Counts characters, not bytes: an "é" takes two bytes in UTF-8 but must add one dash, or the
    // rule would be longer than the line below it.
    log(std::string(Core::TextTools::char_count(msg), '-'));
    log(msg);
}

Group& zazodeverovev() {
    // The initialiser runs once, at the first call, so the formatter is installed and the settings
    // are built a single time.
    static Group& group = []() -> Group& {
        // Every help formatter of the process renders markup, with an empty
        // theme.
        install_rich_help_formatter(Core::Theme{});
        // The console width is read once, when the group is declared.
        static const int console_width = std::min(112, Core::Win::width());
        DeclSettings settings;
        settings.names = {"zazodeverovev"};
        settings.epilog =
            "Use '" + std::string(PROG_NAME) + " COMMAND --help' to get help for COMMAND.";
        settings.make_command_decorator = _make_command_decorator;
        settings.on_exception = ExceptionHandler(_handle_user_error);
        // A console 80 columns wide gives 78; one of 200 is first capped at 112 and gives 110.
        settings.context_settings.max_content_width = console_width - 2;
        settings.callback = [](toolkit::Context&, Core::Mapping&) -> Value {
            cmdline_log().info([](const Core::Logging::LogCall& log) { _log_cmdline_call(log); });
            return Value();
        };
        static Group instance(std::move(settings));
        return instance;
    }();
    return group;
}

Value run_zazodeverovev() {
    RunFunction run = [] {
        return zazodeverovev().main(
            Core::process_arguments(),
            {.prog_name = std::string(PROG_NAME),
             .auto_envvar_prefix = std::string(impl::SCREAMING_CASE_PROG_NAME),
             .standalone_mode = false});
    };
    // cli_main returns a callable wrapping the run; the trailing parentheses start it.
    return cli_main(run, _handle_user_error)();
}

}  // namespace zazodeverovev::cli
