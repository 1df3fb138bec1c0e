#pragma once
/// Command groups of the framework: basic and advanced help, command-name
/// prefixes of advanced commands, and the wrappers around every command.
///
///     auto group = std::make_shared<Group>(DeclSettings{.names = {"prog"}, .callback = body});
///     group->command({.names = {"nop"}, .short_help = "Don't do anything",
///                     .advanced = true})(nop_command);

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/CmdLine/declaration.hpp"
#include "Core/CmdLine/toolkit/command.hpp"

namespace Core::CmdLine {

/// The base of all groups of the framework, and the class of subgroups.
class _GroupBase : public toolkit::Group {
  public:
    explicit _GroupBase(DeclSettings settings);

    /// Names of the commands declared `advanced`.
    std::set<std::string> advanced_commands;
    /// Advanced mode: set by the help options just before a help display.
    bool show_advanced_help = false;

    /// In advanced mode and with an advanced help text, that text; otherwise
    /// the normal help text.
    std::optional<std::string> help() const override;

    /// Declares a command of this group; gives the wrapper that turns a body
    /// into it. The body is wrapped in the program's command wrapper, then in
    /// the group's error-handling wrapper.
    std::function<CommandPtr(Callback)> command(DeclSettings settings);
    /// Declares a subgroup (class `_GroupBase` unless `cls` says otherwise),
    /// wrapped by the command wrapper only.
    std::function<CommandPtr(Callback)> group(DeclSettings settings);

    /// Names of the basic commands, in registration order.
    std::vector<std::string> list_basic_commands(toolkit::Context& ctx);
    /// Names of the advanced commands, in registration order.
    std::vector<std::string> list_commands(toolkit::Context& ctx) override;

    /// The command of exactly `cmd_name`; else, with prefixes accepted, the
    /// one advanced command that begins with it (several are ambiguous).
    CommandPtr get_command(toolkit::Context& ctx, const std::string& cmd_name) override;

    void format_options(toolkit::Context& ctx, toolkit::HelpFormatter& formatter) override;
    /// One definition list of commands under `title`, when any is listed.
    void _format_commands(toolkit::Context& ctx, toolkit::HelpFormatter& formatter,
                          const std::function<std::vector<std::string>(toolkit::Context&)>& lister,
                          const std::string& title);

    /// The group's "-h"/"--help" option, for usage-failure hints.
    ParamPtr get_help_option(const toolkit::Context& ctx) override;

    /// The callback of both help options.
    static Value show_help(toolkit::Context& ctx, const Value& value, bool advanced);

  protected:
    /// The settings after this layer took its own out.
    struct Prepared;
    _GroupBase(Prepared prepared);

  private:
    static Prepared prepare(DeclSettings settings);

    bool accept_command_prefixes_ = true;
    std::optional<std::string> advanced_help_;
    MakeCommandDecorator make_command_decorator_;
    CallbackWrapper exception_wrapper_;
};

struct _GroupBase::Prepared {
    toolkit::CommandSpec spec;
    bool accept_command_prefixes = true;
    std::optional<std::string> advanced_help;
    MakeCommandDecorator make_command_decorator;
    CallbackWrapper exception_wrapper;
};

/// The class of a program's top group: adds the logging configuration and
/// the error-handling layer (`on_exception`, default `handle_user_error`)
/// to its callback.
class Group : public _GroupBase {
  public:
    explicit Group(DeclSettings settings);

  private:
    static DeclSettings with_layers(DeclSettings settings);
};

/// The default class of commands created through a group: its help lists
/// all its options in one section "Options".
class _Command : public toolkit::Command {
  public:
    using toolkit::Command::Command;
    void format_options(toolkit::Context& ctx, toolkit::HelpFormatter& formatter) override;
};

/// Declares "-h"/"--help" on the callback.
DeclaredCallback help_option(DeclaredCallback callback);
/// Declares "--advanced-help" on the callback.
DeclaredCallback advanced_help_option(DeclaredCallback callback);
/// Declares both help options, "-h"/"--help" first.
DeclaredCallback add_help_options(DeclaredCallback callback, DeclSettings& settings);

/// " ([+] can be repeated)" when `repeatable`, else "".
std::string repeat_marker(bool repeatable);

}  // namespace Core::CmdLine
