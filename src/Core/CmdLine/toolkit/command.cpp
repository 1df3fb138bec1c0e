/*
 * Runs commands and groups of commands and lays out their help. The main method builds a context,
 * which parses the arguments straight away, and then invokes the command; exits and failures
 * travel as exceptions and are handled there. A group parses its own options first and keeps the
 * subcommand's name in protected_args and the words after it in args. On invoke it runs its own
 * callback before it builds the child context, so the subcommand's arguments are parsed only after
 * that callback.
 */
#include "Core/CmdLine/toolkit/command.hpp"

#include <algorithm>
#include <climits>

#include "Core/CmdLine/toolkit/errors.hpp"
#include "Core/CmdLine/toolkit/formatter.hpp"
#include "Core/CmdLine/toolkit/parser.hpp"
#include "Core/TextTools/utf8.hpp"
#include "Core/console_stream.hpp"
#include "Core/error.hpp"

namespace Core::CmdLine::toolkit {

namespace {

// The word with every byte that is not printable ASCII written as \xNN.
std::string escaped_bytes(std::string_view text) {
    std::string out = "'";
    for (unsigned char c : text) {
        // Backslash and quote are escaped too, which keeps the quoted form unambiguous: a byte
        // 0xff gives \xff, while a typed backslash gives \x5c.
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '\'') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out + "'";
}

void echo_help(const Context& ctx) {
    stdout_stream().write_line(ctx.get_help());
    // Both callers throw Exit right after this, so the text is pushed out first.
    stdout_stream().flush();
}

}  // namespace

Command::Command(CommandSpec spec)
    : name_(std::move(spec.name)),
      callback_(std::move(spec.callback)),
      params_(std::move(spec.params)),
      help_(std::move(spec.help)),
      short_help_(std::move(spec.short_help)),
      epilog_(std::move(spec.epilog)),
      options_metavar_(std::move(spec.options_metavar)),
      hidden_(spec.hidden),
      add_help_option_(spec.add_help_option),
      context_settings_(std::move(spec.context_settings)) {}

std::string Command::get_short_help_str(size_t limit) const {
    std::string text = short_help_ ? *short_help_ : help_.value_or("");
    // A declared short help is only trimmed; the sentence cut and the replacement of line breaks
    // apply just to text taken from the full help.
    if (!short_help_) {
        // The first sentence of the help.
        size_t stop = text.find(". ");
        if (stop != std::string::npos) text = text.substr(0, stop + 1);
        std::replace(text.begin(), text.end(), '\n', ' ');
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.erase(0, 1);
    if (term_len(text) <= limit) return text;
    // Cut at a word boundary and mark the cut.
    size_t keep = limit > 3 ? limit - 3 : 0;
    // Three columns are reserved for the dots. With a limit of 10, "Copy all files" is first cut
    // to "Copy al", then at its last space, which gives "Copy...". A cut without a space stays in
    // the middle of the word.
    std::string_view cut = TextTools::first_chars(text, keep);
    size_t last_space = cut.rfind(' ');
    if (last_space != std::string_view::npos) cut = cut.substr(0, last_space);
    return std::string(cut) + "...";
}

ParamPtr Command::get_help_option(const Context& ctx) {
    if (!add_help_option_) return nullptr;
    std::vector<std::string> names;
    for (const std::string& n : ctx.help_option_names) {
        bool taken = false;
        for (const ParamPtr& p : params_) {
            if (auto* option = dynamic_cast<Option*>(p.get())) {
                taken =
                    taken || std::count(option->opts.begin(), option->opts.end(), n) > 0 ||
                    std::count(option->secondary_opts.begin(), option->secondary_opts.end(), n) > 0;
            }
        }
        // A name that one of the command's own options already uses is left to that option. If no
        // name remains, the command has no help option.
        if (!taken) names.push_back(n);
    }
    if (names.empty()) return nullptr;
    // Built on the first call and reused, so that repeated calls give the same object and
    // get_params can compare by pointer.
    if (!help_option_) {
        auto option = Option::flag(names, "Show this message and exit.");
        // Eager parameters are handled first, so a help request ends the run before the ordinary
        // parameters are processed.
        option->is_eager = true;
        option->expose_value = false;
        option->allow_from_autoenv = false;
        option->callback = [](Context& c, Parameter&, const Value& value) -> Value {
            // Resilient parsing has to run through to the end, so it neither prints the help nor
            // exits.
            if (value && !c.resilient_parsing) {
                echo_help(c);
                c.exit(0);
            }
            return value;
        };
        help_option_ = option;
    }
    return help_option_;
}

std::vector<ParamPtr> Command::get_params(const Context& ctx) {
    std::vector<ParamPtr> all = params_;
    // The method is virtual, and an override may return a parameter that is already in the list;
    // the search keeps it from being added twice.
    if (ParamPtr help = get_help_option(ctx);
        help && std::find(all.begin(), all.end(), help) == all.end()) {
        all.push_back(help);
    }
    return all;
}

std::unique_ptr<Context> Command::make_context(std::string info_name, std::vector<std::string> args,
                                               Context* parent, const ContextSettings& extra) {
    ContextSettings settings = context_settings_;
    // The command's own settings are the base, and the caller's extra settings replace just those
    // that they actually set.
    auto take = [](auto& target, const auto& source) {
        if (source) target = source;
    };
    take(settings.max_content_width, extra.max_content_width);
    take(settings.terminal_width, extra.terminal_width);
    take(settings.help_option_names, extra.help_option_names);
    take(settings.allow_interspersed_args, extra.allow_interspersed_args);
    take(settings.ignore_unknown_options, extra.ignore_unknown_options);
    take(settings.resilient_parsing, extra.resilient_parsing);
    take(settings.auto_envvar_prefix, extra.auto_envvar_prefix);
    take(settings.color, extra.color);
    auto ctx = std::make_unique<Context>(*this, parent, std::move(info_name), settings);
    // This call is virtual: for a group it also splits off the subcommand's name. The context must
    // exist by now, because the parsed values are stored in it.
    parse_args(*ctx, std::move(args));
    return ctx;
}

std::vector<std::string> Command::parse_args(Context& ctx, std::vector<std::string> args) {
    for (const std::string& arg : args) {
        if (!TextTools::is_valid_utf8(arg)) {
            // Tested before the words reach the parser. The bad word is shown in escaped form,
            // since its raw bytes would make the message invalid as well.
            ctx.fail("Argument " + escaped_bytes(arg) + " is not valid UTF-8.");
        }
    }
    OptionParser parser(ctx);
    std::vector<ParamPtr> params = get_params(ctx);
    // The parser has to know the parameters before it reads the words, so registration comes
    // first.
    for (const ParamPtr& p : params) p->add_to_parser(parser, ctx);
    std::vector<std::string> rest;
    ParseResult result = parser.parse_args(std::move(args), rest);

    // Eager parameters first, then in the order given, then the others.
    auto position = [&](const ParamPtr& p) {
        auto it = std::find(result.order.begin(), result.order.end(), p->name);
        // Parameters that were not given get the largest position and end up last, where the
        // stable sort keeps their declared order. With a, b and an eager c declared and just b
        // given, the order is c, b, a.
        return it == result.order.end() ? LONG_MAX : static_cast<long>(it - result.order.begin());
    };
    std::stable_sort(params.begin(), params.end(), [&](const ParamPtr& a, const ParamPtr& b) {
        if (a->is_eager != b->is_eager) return a->is_eager;
        return position(a) < position(b);
    });
    // The sorted order matters here: an eager callback that exits keeps the later parameters from
    // being handled.
    for (const ParamPtr& p : params) p->handle_parse_result(ctx, result);

    // Leftover words are an error for a plain command, but in a group they name the subcommand and
    // its arguments, so they are kept.
    if (!rest.empty() && !ctx.resilient_parsing && dynamic_cast<Group*>(this) == nullptr) {
        std::string words;
        for (const std::string& r : rest) words += (words.empty() ? "" : " ") + r;
        ctx.fail(std::string(rest.size() == 1 ? "Got unexpected extra argument ("
                                              : "Got unexpected extra arguments (") +
                 words + ")");
    }
    ctx.args = rest;
    return rest;
}

Value Command::invoke_callback(Context& ctx) {
    if (!callback_) return Value();
    // The callback gets a copy, because it may take values out while the context's own set should
    // stay complete.
    Mapping kwargs = ctx.params;
    return callback_(ctx, kwargs);
}

Value Command::invoke(Context& ctx) { return invoke_callback(ctx); }

Value Command::main(std::vector<std::string> args, const RunSettings& settings) {
    ContextSettings extra;
    extra.auto_envvar_prefix = settings.auto_envvar_prefix;
    try {
        std::unique_ptr<Context> ctx =
            make_context(settings.prog_name, std::move(args), nullptr, extra);
        // The context has to stay alive during this call, since the contexts of subcommands point
        // to it as their parent.
        return invoke(*ctx);
    } catch (const Exit& e) {
        // A non-zero exit ends the process the way every other failure
        // does: through the one mapping of run ends to exit codes.
        if (e.exit_code() != 0) throw ExitRequest(e.exit_code());
        // A help display ends here, because its callback leaves with exit code 0.
        return Value(0);
    } catch (const ToolkitError& e) {
        if (!settings.standalone_mode) throw;
        stderr_stream().write_line(e.render());
        return Value(e.exit_code());
    } catch (const Abort&) {
        if (!settings.standalone_mode) throw;
        stderr_stream().write_line("Aborted!");
        return Value(1);
    }
}

void Command::format_help(Context& ctx, HelpFormatter& formatter) {
    // The order of the calls is the order on the page. A group adds its command list in its
    // override of format_options, so the list stands before the epilog.
    format_usage(ctx, formatter);
    format_help_text(ctx, formatter);
    format_options(ctx, formatter);
    format_epilog(ctx, formatter);
}

void Command::format_usage(Context& ctx, HelpFormatter& formatter) {
    std::string pieces;
    for (const std::string& piece : collect_usage_pieces(ctx)) {
        pieces += (pieces.empty() ? "" : " ") + piece;
    }
    formatter.write_usage(ctx.command_path(), pieces);
}

std::vector<std::string> Command::collect_usage_pieces(Context& ctx) {
    std::vector<std::string> pieces{options_metavar_};
    for (const ParamPtr& p : get_params(ctx)) {
        for (std::string& piece : p->get_usage_pieces(ctx)) pieces.push_back(std::move(piece));
    }
    return pieces;
}

void Command::format_help_text(Context&, HelpFormatter& formatter) {
    // Asks the virtual method instead of reading the field, so that a subclass can supply the
    // text.
    std::optional<std::string> text = help();
    if (!text || text->empty()) return;
    formatter.write_paragraph();
    formatter.indentation([&] { formatter.write_text(*text); });
}

void Command::format_options(Context& ctx, HelpFormatter& formatter) {
    DefinitionRows rows;
    for (const ParamPtr& p : get_params(ctx)) {
        // A parameter without a help record is left out; if no rows remain, the heading is dropped
        // too.
        if (auto record = p->get_help_record(ctx)) rows.push_back(*record);
    }
    if (rows.empty()) return;
    formatter.section("Options", [&] { formatter.write_dl(rows); });
}

void Command::format_epilog(Context&, HelpFormatter& formatter) {
    if (!epilog_ || epilog_->empty()) return;
    formatter.write_paragraph();
    formatter.indentation([&] { formatter.write_text(*epilog_); });
}

std::string Command::get_help(Context& ctx) {
    std::unique_ptr<HelpFormatter> formatter = ctx.make_formatter();
    format_help(ctx, *formatter);
    // The newlines at the end are removed because echo_help writes the text as a line, which ends
    // it anyway.
    std::string text = formatter->getvalue();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string Command::get_usage(Context& ctx) {
    std::unique_ptr<HelpFormatter> formatter = ctx.make_formatter();
    format_usage(ctx, *formatter);
    std::string text = formatter->getvalue();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

Group::Group(CommandSpec spec) : Command(std::move(spec)) {}

void Group::add_command(CommandPtr command, std::optional<std::string> name) {
    std::string key = name.value_or(command->name());
    // Registering a name again replaces the command but keeps its old place in the listing, so
    // order_ holds no duplicates and matches the keys of the map.
    if (!commands_.count(key)) order_.push_back(key);
    commands_[key] = std::move(command);
}

CommandPtr Group::get_command(Context&, const std::string& cmd_name) {
    auto it = commands_.find(cmd_name);
    return it == commands_.end() ? nullptr : it->second;
}

std::vector<std::string> Group::list_commands(Context&) { return order_; }

std::vector<std::string> Group::parse_args(Context& ctx, std::vector<std::string> args) {
    // A group called without words shows its help and leaves; exit throws, so the parsing below is
    // not reached.
    if (args.empty() && !ctx.resilient_parsing) {
        echo_help(ctx);
        ctx.exit(0);
    }
    std::vector<std::string> rest = Command::parse_args(ctx, std::move(args));
    if (!rest.empty()) {
        // The base class left all remaining words in ctx.args, so both lists are assigned anew:
        // "build x y" becomes protected_args {build} and args {x, y}. If the name stayed in args,
        // invoke would see it twice when it joins the lists.
        ctx.protected_args.assign(rest.begin(), rest.begin() + 1);
        ctx.args.assign(rest.begin() + 1, rest.end());
    }
    return ctx.args;
}

CommandPtr Group::resolve_command(Context& ctx, const std::vector<std::string>& args) {
    // Needs at least one word; invoke makes sure of that by testing protected_args first.
    const std::string& cmd_name = args.front();
    CommandPtr command = get_command(ctx, cmd_name);
    if (!command && !ctx.resilient_parsing) {
        // An option after the options' end is reported as such.
        if (cmd_name.size() > 1 && cmd_name[0] == '-') Command::parse_args(ctx, args);
        // Still reached when reading the word as an option raised no failure.
        ctx.fail("No such command " + repr(cmd_name) + ".");
    }
    return command;
}

Value Group::invoke(Context& ctx) {
    if (ctx.protected_args.empty()) ctx.fail("Missing command.");
    std::vector<std::string> args = ctx.protected_args;
    args.insert(args.end(), ctx.args.begin(), ctx.args.end());
    // The words now belong to the subcommand, so the group's own context gives them up before its
    // callback runs.
    ctx.args.clear();
    ctx.protected_args.clear();
    // Resolved before the callback, so an unknown subcommand fails before the group's callback has
    // done anything.
    CommandPtr command = resolve_command(ctx, args);
    // Set ahead of the callback so that it can tell which subcommand follows. This is the
    // command's own name, even if it was registered under another one.
    ctx.invoked_subcommand = command->name();
    invoke_callback(ctx);
    // The first word is the name and is dropped: {build, x} hands {x} to the subcommand. Passing
    // this context as parent lets the child inherit settings and extend the command path.
    std::unique_ptr<Context> sub_ctx = command->make_context(
        command->name(), std::vector<std::string>(args.begin() + 1, args.end()), &ctx);
    return command->invoke(*sub_ctx);
}

std::vector<std::string> Group::collect_usage_pieces(Context& ctx) {
    std::vector<std::string> pieces = Command::collect_usage_pieces(ctx);
    pieces.push_back("COMMAND [ARGS]...");
    return pieces;
}

void Group::format_options(Context& ctx, HelpFormatter& formatter) {
    Command::format_options(ctx, formatter);
    format_commands(ctx, formatter);
}

void Group::format_commands(Context& ctx, HelpFormatter& formatter) {
    std::vector<std::pair<std::string, CommandPtr>> listed;
    for (const std::string& name : list_commands(ctx)) {
        CommandPtr command = get_command(ctx, name);
        // Both lookups are virtual, so a listed name may have no command; such names and hidden
        // commands are skipped.
        if (command && !command->hidden()) listed.emplace_back(name, command);
    }
    if (listed.empty()) return;
    size_t longest = 0;
    for (const auto& entry : listed) longest = std::max(longest, term_len(entry.first));
    // Room left for the short help: a width of 80 and a longest name of 8 leave 66 columns. The
    // sum is done in int and held at 0, because a negative result would turn into a huge size_t.
    size_t limit =
        static_cast<size_t>(std::max<int>(formatter.width() - 6 - static_cast<int>(longest), 0));
    DefinitionRows rows;
    for (const auto& [name, command] : listed)
        rows.emplace_back(name, command->get_short_help_str(limit));
    formatter.section("Commands", [&] { formatter.write_dl(rows); });
}

}  // namespace Core::CmdLine::toolkit
