/*
 * Holds the state of one command invocation, linked to the enclosing group's invocation by a plain
 * parent pointer, so the parent must outlive it. The constructor settles the settings from the
 * given values, the parent or a default. The methods fail, abort and exit all leave by throwing,
 * and help requests go to the command, which in turn asks this context for a formatter. The
 * factory behind those formatters is shared by the whole process.
 */
#include "Core/CmdLine/toolkit/context.hpp"

#include <algorithm>
#include <cctype>

#include "Core/CmdLine/toolkit/command.hpp"
#include "Core/CmdLine/toolkit/errors.hpp"
#include "Core/CmdLine/toolkit/formatter.hpp"

namespace Core::CmdLine::toolkit {

namespace {

FormatterFactory& formatter_factory() {
    // A local static is set up on first use, so a factory can be installed even while the statics
    // of other files are being initialised.
    static FormatterFactory factory = [](std::optional<int> width, std::optional<int> max_width) {
        return std::make_unique<HelpFormatter>(2, width, max_width);
    };
    return factory;
}

std::string envvar_word(std::string text) {
    // Turns "my-app" into "MY_APP". The parameter is an unsigned char because toupper is undefined
    // for negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c == '-' ? '_' : static_cast<char>(std::toupper(c));
    });
    return text;
}

}  // namespace

Context::Context(Command& command_, Context* parent_, std::string info_name_,
                 const ContextSettings& settings)
    : command(command_), parent(parent_), info_name(std::move(info_name_)) {
    // Takes the given value, then the parent's, then the fallback. Settings that may stay unset
    // are spelled out separately, since this helper returns a plain value.
    auto inherit = [&](auto setting, auto Context::*member, auto fallback) {
        if (setting) return *setting;
        if (parent != nullptr) return parent->*member;
        return fallback;
    };
    terminal_width = settings.terminal_width ? settings.terminal_width
                     : parent != nullptr     ? parent->terminal_width
                                             : std::nullopt;
    max_content_width = settings.max_content_width ? settings.max_content_width
                        : parent != nullptr        ? parent->max_content_width
                                                   : std::nullopt;
    help_option_names = inherit(settings.help_option_names, &Context::help_option_names,
                                std::vector<std::string>{"--help"});
    // How a command reads its own arguments is the command's: a group stops
    // at the command name, its commands take options anywhere.
    allow_interspersed_args = settings.allow_interspersed_args.value_or(true);
    ignore_unknown_options = settings.ignore_unknown_options.value_or(false);
    resilient_parsing = inherit(settings.resilient_parsing, &Context::resilient_parsing, false);
    color = settings.color ? settings.color : parent != nullptr ? parent->color : std::nullopt;
    if (settings.auto_envvar_prefix) {
        // A given prefix is used without the parent's. Otherwise the name is appended: under the
        // parent prefix MY_APP, the command "run-all" gets MY_APP_RUN_ALL.
        auto_envvar_prefix = envvar_word(*settings.auto_envvar_prefix);
    } else if (parent != nullptr && parent->auto_envvar_prefix && !info_name.empty()) {
        auto_envvar_prefix = *parent->auto_envvar_prefix + "_" + envvar_word(info_name);
    }
}

std::string Context::command_path() const {
    std::string path = info_name;
    if (parent != nullptr) {
        std::string parent_path = parent->command_path();
        // An empty parent path adds no leading space. The names prog, db and init give "prog db
        // init".
        path = parent_path.empty() ? path : parent_path + " " + path;
    }
    return path;
}

Context& Context::find_root() {
    Context* node = this;
    while (node->parent != nullptr) node = node->parent;
    return *node;
}

const Context& Context::find_root() const {
    const Context* node = this;
    while (node->parent != nullptr) node = node->parent;
    return *node;
}

void Context::fail(std::string message) const { throw UsageError(std::move(message), this); }

void Context::abort() const { throw Abort(); }

// Throws instead of ending the process, so the stack unwinds and Command::main can decide on the
// result.
void Context::exit(int code) const { throw Exit(code); }

std::unique_ptr<HelpFormatter> Context::make_formatter() const {
    return formatter_factory()(terminal_width, max_content_width);
}

// The command's help methods take a mutable context, hence the cast.
std::string Context::get_usage() const { return command.get_usage(const_cast<Context&>(*this)); }

std::string Context::get_help() const { return command.get_help(const_cast<Context&>(*this)); }

void Context::set_parameter_source(const std::string& name, ParameterSource source) {
    sources_[name] = source;
}

std::optional<ParameterSource> Context::get_parameter_source(const std::string& name) const {
    auto it = sources_.find(name);
    if (it == sources_.end()) return std::nullopt;
    return it->second;
}

void Context::set_formatter_factory(FormatterFactory factory) {
    // The factory is looked up each time a formatter is made, so contexts that already exist use
    // the new one too.
    formatter_factory() = std::move(factory);
}

}  // namespace Core::CmdLine::toolkit
