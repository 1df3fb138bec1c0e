/*
 * Turns declaration settings into toolkit groups and commands and lays out their help. A group's
 * constructor first runs prepare(), which takes out what this layer keeps for itself, adds the
 * help options and converts the rest into the toolkit's spec. command() and group() return
 * wrappers that later receive a body, wrap it, build the object and register it under its name.
 * The set advanced_commands decides which list a command appears in and whether a prefix can reach
 * it, while show_advanced_help, written by show_help() before the help text is made, selects the
 * basic or the advanced display.
 */
#include "Core/CmdLine/group.hpp"

#include <algorithm>

#include "Core/CmdLine/command.hpp"
#include "Core/CmdLine/exception_handler.hpp"
#include "Core/CmdLine/option.hpp"
#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/CmdLine/toolkit/formatter.hpp"
#include "Core/TextTools/join.hpp"
#include "Core/console_stream.hpp"

namespace Core::CmdLine {

namespace {

std::shared_ptr<Option> make_help_option(std::vector<std::string> decls, std::string help,
                                         std::string advanced_help, std::string exclusive,
                                         bool advanced_mode) {
    auto option = Option::flag(std::move(decls), std::move(help));
    option->advanced_help = std::move(advanced_help);
    option->mutually_exclusive = {std::move(exclusive)};
    option->is_eager = true;
    option->expose_value = false;
    option->allow_from_autoenv = false;
    option->callback = [advanced_mode](toolkit::Context& ctx, toolkit::Parameter&,
                                       const Value& value) {
        return _GroupBase::show_help(ctx, value, advanced_mode);
    };
    return option;
}

}  // namespace

std::string repeat_marker(bool repeatable) { return repeatable ? " ([+] can be repeated)" : ""; }

DeclaredCallback help_option(DeclaredCallback callback) {
    callback.declare(make_help_option({"-h", "--help"}, "Show this message and exit.",
                                      "Show basic help message and exit.", "advanced_help", false));
    return callback;
}

DeclaredCallback advanced_help_option(DeclaredCallback callback) {
    callback.declare(make_help_option({"--advanced-help"}, "Show advanced help message and exit.",
                                      "Show this message and exit.", "help", true));
    return callback;
}

DeclaredCallback add_help_options(DeclaredCallback callback, DeclSettings&) {
    return advanced_help_option(help_option(std::move(callback)));
}

// Delegates so that prepare() runs once, before the toolkit base is built: the base needs the
// finished spec, and the fields need what was taken out of the same settings.
_GroupBase::_GroupBase(DeclSettings settings) : _GroupBase(prepare(std::move(settings))) {}

_GroupBase::_GroupBase(Prepared prepared)
    : toolkit::Group(std::move(prepared.spec)),
      accept_command_prefixes_(prepared.accept_command_prefixes),
      advanced_help_(std::move(prepared.advanced_help)),
      make_command_decorator_(std::move(prepared.make_command_decorator)),
      exception_wrapper_(std::move(prepared.exception_wrapper)) {}

_GroupBase::Prepared _GroupBase::prepare(DeclSettings settings) {
    Prepared prepared;
    prepared.accept_command_prefixes =
        std::exchange(settings.accept_command_prefixes, std::nullopt).value_or(true);
    // Has to come before toolkit_spec(), or the spec would be built without the two help options.
    add_options(settings, {add_help_options});
    prepared.advanced_help = std::exchange(settings.advanced_help, std::nullopt);
    prepared.make_command_decorator = std::exchange(settings.make_command_decorator, {});
    prepared.exception_wrapper = settings.callback_exception_wrapper;
    if (!settings.context_settings.allow_interspersed_args) {
        settings.context_settings.allow_interspersed_args = false;
    }
    prepared.spec = settings.toolkit_spec();
    return prepared;
}

std::optional<std::string> _GroupBase::help() const {
    if (show_advanced_help && advanced_help_) return advanced_help_;
    return toolkit::Group::help();
}

Value _GroupBase::show_help(toolkit::Context& ctx, const Value& value, bool advanced) {
    // The mode must be in place before get_help(), since help() and format_options() read it. A
    // command of another class has no such mode and simply prints its help.
    if (auto* group = dynamic_cast<_GroupBase*>(&ctx.command)) group->show_advanced_help = advanced;
    if (value && !ctx.resilient_parsing) {
        stdout_stream().write_line(ctx.get_help());
        stdout_stream().flush();
        ctx.exit(0);
    }
    return value;
}

ParamPtr _GroupBase::get_help_option(const toolkit::Context&) {
    for (const ParamPtr& p : params()) {
        if (p->name == "help") return p;
    }
    return nullptr;
}

// The returned wrapper keeps a pointer to this group, which must outlive it, and uses up its own
// copy of the settings. Call it once: `advanced` and `cls` are taken out during the first call, so
// a second one would register a basic command of the default class.
std::function<CommandPtr(Callback)> _GroupBase::command(DeclSettings settings) {
    return [this, settings = std::move(settings)](Callback body) mutable -> CommandPtr {
        bool advanced = std::exchange(settings.advanced, std::nullopt).value_or(false);
        settings.advanced_help.reset();
        CommandClass cls = std::exchange(settings.cls, {});
        if (!cls) {
            cls = [](toolkit::CommandSpec spec) {
                return std::make_shared<_Command>(std::move(spec));
            };
        }
        CallbackWrapper command_wrapper = make_command_decorator_
                                              ? make_command_decorator_(settings.names, settings)
                                              : CallbackWrapper();
        Callback callback = command_wrapper ? command_wrapper(std::move(body)) : std::move(body);
        // Applied last and therefore outermost, so a failure thrown by the command wrapper reaches
        // the error handler as well as one from the body.
        if (exception_wrapper_) callback = exception_wrapper_(std::move(callback));
        settings.callback = std::move(callback);
        CommandPtr created = cls(settings.toolkit_spec());
        add_command(created, created->name());
        // Uses the name the built command reports, the same key as in add_command(), because the
        // two list functions look up registered names in this set.
        if (advanced) advanced_commands.insert(created->name());
        return created;
    };
}

// Unlike command(), this neither applies exception_wrapper_ nor adds the name to
// advanced_commands, so the subgroup is listed with the basic commands and needs its full name.
// The wrapper is again for a single call, since the default path moves the settings away.
std::function<CommandPtr(Callback)> _GroupBase::group(DeclSettings settings) {
    return [this, settings = std::move(settings)](Callback body) mutable -> CommandPtr {
        CommandClass cls = std::exchange(settings.cls, {});
        CallbackWrapper command_wrapper = make_command_decorator_
                                              ? make_command_decorator_(settings.names, settings)
                                              : CallbackWrapper();
        settings.callback = command_wrapper ? command_wrapper(std::move(body)) : std::move(body);
        // A custom class gets the finished spec, while _GroupBase gets the full settings because
        // its constructor has to run prepare() on them.
        CommandPtr created =
            cls ? cls(settings.toolkit_spec()) : std::make_shared<_GroupBase>(std::move(settings));
        add_command(created, created->name());
        return created;
    };
}

std::vector<std::string> _GroupBase::list_basic_commands(toolkit::Context&) {
    std::vector<std::string> names;
    for (const std::string& name : command_names()) {
        if (!advanced_commands.count(name)) names.push_back(name);
    }
    return names;
}

std::vector<std::string> _GroupBase::list_commands(toolkit::Context&) {
    std::vector<std::string> names;
    for (const std::string& name : command_names()) {
        if (advanced_commands.count(name)) names.push_back(name);
    }
    return names;
}

// Tries the exact name first: with advanced commands "log" and "log-all", the input "log" finds
// the first, "log-" finds the second, and "lo" matches both and fails. Prefixes are compared with
// list_commands() only, so a basic command needs its full name. An empty name is a prefix of
// everything and matches each advanced command.
CommandPtr _GroupBase::get_command(toolkit::Context& ctx, const std::string& cmd_name) {
    if (CommandPtr exact = toolkit::Group::get_command(ctx, cmd_name)) return exact;
    if (!accept_command_prefixes_) return nullptr;
    std::vector<std::string> matches;
    for (const std::string& name : list_commands(ctx)) {
        if (name.compare(0, cmd_name.size(), cmd_name) == 0) matches.push_back(name);
    }
    if (matches.empty()) return nullptr;
    if (matches.size() == 1) return toolkit::Group::get_command(ctx, matches.front());
    std::sort(matches.begin(), matches.end());
    // Relies on fail() not returning, as no return statement follows.
    ctx.fail(cmd_name + " is ambiguous (matches are: " +
             TextTools::join(", ", matches, std::string(" and ")) + ")");
}

void _GroupBase::format_options(toolkit::Context& ctx, toolkit::HelpFormatter& formatter) {
    toolkit::DefinitionRows basic;
    toolkit::DefinitionRows advanced;
    bool basic_repeat = false;
    bool advanced_repeat = false;
    for (const ParamPtr& p : get_params(ctx)) {
        auto* option = dynamic_cast<Option*>(p.get());
        // The text is swapped before get_help_record() makes the row, and the option keeps the new
        // text afterwards.
        if (show_advanced_help && option != nullptr && option->advanced_help) {
            option->help = *option->advanced_help;
        }
        std::optional<std::pair<std::string, std::string>> record = p->get_help_record(ctx);
        if (!record) continue;
        if (option != nullptr && option->advanced) {
            advanced.push_back(*record);
            advanced_repeat = advanced_repeat || p->may_repeat();
        } else {
            basic.push_back(*record);
            basic_repeat = basic_repeat || p->may_repeat();
        }
    }
    if (!basic.empty()) {
        formatter.section("Options" + repeat_marker(basic_repeat),
                          [&] { formatter.write_dl(basic); });
    }
    if (show_advanced_help && !advanced.empty()) {
        formatter.section("Advanced options" + repeat_marker(advanced_repeat),
                          [&] { formatter.write_dl(advanced); });
    }
    _format_commands(
        ctx, formatter, [this](toolkit::Context& c) { return list_basic_commands(c); }, "Commands");
    if (show_advanced_help) {
        _format_commands(
            ctx, formatter, [this](toolkit::Context& c) { return list_commands(c); },
            "Advanced commands");
    }
}

void _GroupBase::_format_commands(
    toolkit::Context& ctx, toolkit::HelpFormatter& formatter,
    const std::function<std::vector<std::string>(toolkit::Context&)>& lister,
    const std::string& title) {
    std::vector<std::pair<std::string, CommandPtr>> listed;
    for (const std::string& name : lister(ctx)) {
        CommandPtr cmd = get_command(ctx, name);
        // Hidden commands are dropped before the longest name is measured, so they don't narrow
        // the help column.
        if (cmd && !cmd->hidden()) listed.emplace_back(name, cmd);
    }
    if (listed.empty()) return;
    size_t longest = 0;
    for (const auto& entry : listed) longest = std::max(longest, toolkit::term_len(entry.first));
    // Computed as a signed int and cut off at 0 before the cast to size_t, where a negative number
    // would become a huge limit. With width 80 and a longest name of 12 the limit is 62; with
    // width 15 it would be -3 and becomes 0.
    int limit = std::max(formatter.width() - 6 - static_cast<int>(longest), 0);
    toolkit::DefinitionRows rows;
    for (const auto& [name, cmd] : listed) {
        rows.emplace_back(name, cmd->get_short_help_str(static_cast<size_t>(limit)));
    }
    formatter.section(title, [&] { formatter.write_dl(rows); });
}

Group::Group(DeclSettings settings) : _GroupBase(with_layers(std::move(settings))) {}

DeclSettings Group::with_layers(DeclSettings settings) {
    // Runs before the base constructor, because prepare() takes the exception wrapper and the spec
    // from these settings.
    add_logging_and_error_handling(settings);
    return settings;
}

void _Command::format_options(toolkit::Context& ctx, toolkit::HelpFormatter& formatter) {
    toolkit::DefinitionRows rows;
    bool repeat = false;
    // Makes no use of `advanced` or `advanced_help`: every parameter with a help record gets a row
    // here, whatever those settings say.
    for (const ParamPtr& p : get_params(ctx)) {
        if (auto record = p->get_help_record(ctx)) {
            rows.push_back(*record);
            repeat = repeat || p->may_repeat();
        }
    }
    if (rows.empty()) return;
    formatter.section("Options" + repeat_marker(repeat), [&] { formatter.write_dl(rows); });
}

}  // namespace Core::CmdLine
