#pragma once
/// The context of one command's run: its command, its parent context, the
/// name it was invoked under and the values of its parameters.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/value.hpp"

namespace Core::CmdLine::toolkit {

class Command;
class HelpFormatter;

/// Settings a command declares for the contexts it runs in. An absent
/// width, help option names, colour or resilient parsing is inherited from
/// the parent context, so what a group sets applies to its commands unless a
/// command sets its own; `allow_interspersed_args` and
/// `ignore_unknown_options` describe the command's own parsing and are not
/// inherited.
struct ContextSettings {
    std::optional<int> max_content_width;
    std::optional<int> terminal_width;
    std::optional<std::vector<std::string>> help_option_names;
    std::optional<bool> allow_interspersed_args;
    std::optional<bool> ignore_unknown_options;
    std::optional<bool> resilient_parsing;
    std::optional<std::string> auto_envvar_prefix;
    std::optional<bool> color;
};

/// Where a parameter's value came from.
enum class ParameterSource { CommandLine, Environment, Default };

/// Makes the help formatter of a context (width, max width).
using FormatterFactory =
    std::function<std::unique_ptr<HelpFormatter>(std::optional<int>, std::optional<int>)>;

class Context {
  public:
    Context(Command& command, Context* parent, std::string info_name,
            const ContextSettings& settings);

    Command& command;
    Context* parent;
    /// The name the command was invoked under (the program name at the root).
    std::string info_name;
    /// Parameter values by parameter name, as passed to the callback.
    Mapping params;
    /// Arguments left after parsing (for a group: the command's arguments).
    std::vector<std::string> args;
    std::vector<std::string> protected_args;
    std::optional<std::string> invoked_subcommand;

    std::optional<int> terminal_width;
    std::optional<int> max_content_width;
    std::vector<std::string> help_option_names;
    bool allow_interspersed_args = true;
    bool ignore_unknown_options = false;
    bool resilient_parsing = false;
    std::optional<std::string> auto_envvar_prefix;
    std::optional<bool> color;

    /// The words that invoke this context's command ("veruvizaver extract").
    std::string command_path() const;
    /// The outermost context.
    Context& find_root();
    const Context& find_root() const;

    /// Fails with a usage failure of this context.
    [[noreturn]] void fail(std::string message) const;
    /// Aborts the run (the user cancelled).
    [[noreturn]] void abort() const;
    /// Ends the run normally with `code`.
    [[noreturn]] void exit(int code = 0) const;

    std::unique_ptr<HelpFormatter> make_formatter() const;
    std::string get_usage() const;
    std::string get_help() const;

    void set_parameter_source(const std::string& name, ParameterSource source);
    std::optional<ParameterSource> get_parameter_source(const std::string& name) const;

    /// The formatter every context makes; replaceable process-wide (the
    /// program installs its help formatter before declaring commands).
    static void set_formatter_factory(FormatterFactory factory);

  private:
    std::map<std::string, ParameterSource> sources_;
};

}  // namespace Core::CmdLine::toolkit
