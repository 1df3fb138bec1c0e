#pragma once
/// Commands and groups of the toolkit: a command has parameters and a
/// callback; a group is a command whose first argument names a subcommand.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/CmdLine/toolkit/parameter.hpp"
#include "Core/value.hpp"

namespace Core::CmdLine::toolkit {

class HelpFormatter;

/// A command's callback: gets the context and the exposed parameter values
/// by name (layers may take values out before passing the rest on).
using Callback = std::function<Value(Context&, Mapping&)>;

/// What a command is declared with.
struct CommandSpec {
    std::string name;
    Callback callback;
    std::vector<ParamPtr> params;
    std::optional<std::string> help;
    std::optional<std::string> short_help;
    std::optional<std::string> epilog;
    std::string options_metavar = "[OPTIONS]";
    bool hidden = false;
    /// Whether "--help" is added (the toolkit's own help option).
    bool add_help_option = true;
    ContextSettings context_settings;
};

/// How a run is started.
struct RunSettings {
    std::string prog_name;
    std::optional<std::string> auto_envvar_prefix;
    /// Off: failures travel to the caller instead of being printed here.
    bool standalone_mode = true;
};

class Command {
  public:
    explicit Command(CommandSpec spec);
    virtual ~Command() = default;

    const std::string& name() const noexcept { return name_; }
    const Callback& callback() const noexcept { return callback_; }
    std::vector<ParamPtr>& params() noexcept { return params_; }
    const std::vector<ParamPtr>& params() const noexcept { return params_; }
    const ContextSettings& context_settings() const noexcept { return context_settings_; }
    bool hidden() const noexcept { return hidden_; }
    const std::optional<std::string>& epilog() const noexcept { return epilog_; }

    /// The help text shown below the usage line.
    virtual std::optional<std::string> help() const { return help_; }
    void set_help(std::optional<std::string> help) { help_ = std::move(help); }
    /// The short help for command listings, cut to `limit` columns.
    std::string get_short_help_str(size_t limit = 45) const;

    /// All parameters including the toolkit's help option.
    std::vector<ParamPtr> get_params(const Context& ctx);
    /// The toolkit's "--help" option, or null when the command has none.
    virtual ParamPtr get_help_option(const Context& ctx);

    std::unique_ptr<Context> make_context(std::string info_name, std::vector<std::string> args,
                                          Context* parent = nullptr,
                                          const ContextSettings& extra = {});
    /// Parses `args` into the context's parameter values; returns the rest.
    virtual std::vector<std::string> parse_args(Context& ctx, std::vector<std::string> args);
    /// Runs the callback (for a group, also the subcommand).
    virtual Value invoke(Context& ctx);

    /// Runs the command on a command line: parses, invokes and returns the
    /// result. A help display or an explicit exit gives its exit code as an
    /// integer result. Without standalone mode every failure travels on.
    Value main(std::vector<std::string> args, const RunSettings& settings);

    // Help layout.
    virtual void format_help(Context& ctx, HelpFormatter& formatter);
    virtual void format_usage(Context& ctx, HelpFormatter& formatter);
    virtual std::vector<std::string> collect_usage_pieces(Context& ctx);
    virtual void format_help_text(Context& ctx, HelpFormatter& formatter);
    virtual void format_options(Context& ctx, HelpFormatter& formatter);
    virtual void format_epilog(Context& ctx, HelpFormatter& formatter);
    std::string get_help(Context& ctx);
    std::string get_usage(Context& ctx);

  protected:
    /// Runs the callback with the context's parameter values.
    Value invoke_callback(Context& ctx);
    void set_callback(Callback callback) { callback_ = std::move(callback); }

  private:
    std::string name_;
    Callback callback_;
    std::vector<ParamPtr> params_;
    std::optional<std::string> help_;
    std::optional<std::string> short_help_;
    std::optional<std::string> epilog_;
    std::string options_metavar_;
    bool hidden_;
    bool add_help_option_;
    ContextSettings context_settings_;
    ParamPtr help_option_;
};

using CommandPtr = std::shared_ptr<Command>;

/// A command with subcommands: "prog [OPTIONS] COMMAND [ARGS]...".
class Group : public Command {
  public:
    explicit Group(CommandSpec spec);

    /// Adds a subcommand under its name (registration order is kept).
    void add_command(CommandPtr command, std::optional<std::string> name = std::nullopt);
    /// The subcommand registered under `cmd_name`, or null.
    virtual CommandPtr get_command(Context& ctx, const std::string& cmd_name);
    /// Names of the subcommands, in registration order.
    virtual std::vector<std::string> list_commands(Context& ctx);
    /// Names of all registered subcommands, in registration order.
    const std::vector<std::string>& command_names() const noexcept { return order_; }

    std::vector<std::string> parse_args(Context& ctx, std::vector<std::string> args) override;
    Value invoke(Context& ctx) override;
    std::vector<std::string> collect_usage_pieces(Context& ctx) override;
    void format_options(Context& ctx, HelpFormatter& formatter) override;
    /// The "Commands" section.
    virtual void format_commands(Context& ctx, HelpFormatter& formatter);

    /// Resolves the subcommand named by the first word; fails with "No such
    /// command 'x'." when there is none.
    CommandPtr resolve_command(Context& ctx, const std::vector<std::string>& args);

  private:
    std::map<std::string, CommandPtr> commands_;
    std::vector<std::string> order_;
};

}  // namespace Core::CmdLine::toolkit
