/*
 * Builds the texts of command-line failures while the context that failed still exists. Each
 * constructor passes its raw message down to the base, and a type that decorates the message then
 * sets its text from its own `format_message`. A usage failure also copies the usage line and a
 * help hint out of the context, so that rendering it later needs no context.
 */
#include "Core/CmdLine/toolkit/errors.hpp"

#include "Core/CmdLine/toolkit/command.hpp"
#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/CmdLine/toolkit/parameter.hpp"

namespace Core::CmdLine::toolkit {

ToolkitError::ToolkitError(std::string message, int exit_code)
    : Core::Error(std::move(message)), exit_code_(exit_code) {}

std::string ToolkitError::render() const { return "Error: " + format_message(); }

UsageError::UsageError(std::string message, const Context* ctx)
    : ToolkitError(std::move(message), 2) {
    // Without a context the usage and hint stay empty, and `render` gives the error line alone.
    if (ctx == nullptr) return;
    // The context may be gone when the failure is shown: keep its texts.
    auto& mutable_ctx = const_cast<Context&>(*ctx);
    usage_ = mutable_ctx.get_usage();
    // The hint names the first name of the help option the command has: a
    // group's own "-h", or the toolkit's from the context's help option names.
    const auto* help =
        dynamic_cast<const Option*>(mutable_ctx.command.get_help_option(mutable_ctx).get());
    if (help != nullptr && !help->opts.empty()) {
        hint_ = "Try '" + ctx->command_path() + " " + help->opts.front() + "' for help.\n";
    }
}

std::string UsageError::render() const {
    std::string out;
    // The hint ends in a line break of its own, so the one added here leaves an empty line before
    // the error.
    if (!usage_.empty() || !hint_.empty()) out = usage_ + "\n" + hint_ + "\n";
    return out + "Error: " + format_message();
}

BadParameter::BadParameter(std::string message, const Context* ctx, const Parameter* param,
                           std::string param_hint)
    : UsageError(std::move(message), ctx), param_hint_(std::move(param_hint)) {
    if (param_hint_.empty() && param != nullptr && ctx != nullptr) {
        param_hint_ = param->get_error_hint(*ctx);
    }
    // A virtual call in a constructor reaches the class being built, not a derived one, so a
    // derived type has to set its text again.
    set_text(format_message());
}

std::string BadParameter::format_message() const {
    if (param_hint_.empty()) return "Invalid value: " + message();
    return "Invalid value for " + param_hint_ + ": " + message();
}

// The empty message is never shown, because `format_message` here builds its text from the
// parameter's type name and hint.
MissingParameter::MissingParameter(const Context* ctx, const Parameter* param)
    : BadParameter("", ctx, param),
      param_type_(param != nullptr ? param->param_type_name() : "parameter") {
    set_text(format_message());
}

std::string MissingParameter::format_message() const {
    std::string hint = param_hint_.empty() ? std::string() : " " + param_hint_;
    return "Missing " + param_type_ + hint + ".";
}

// The base is initialised before the members, so the message is built from `option_name` before
// the name is moved away.
NoSuchOption::NoSuchOption(std::string option_name, std::vector<std::string> possibilities,
                           const Context* ctx)
    : UsageError("No such option: " + option_name, ctx),
      option_name_(std::move(option_name)),
      possibilities_(std::move(possibilities)) {
    set_text(format_message());
}

std::string NoSuchOption::format_message() const {
    if (possibilities_.empty()) return message();
    if (possibilities_.size() == 1) return message() + ". Did you mean " + possibilities_[0] + "?";
    std::string list;
    for (const std::string& p : possibilities_) list += (list.empty() ? "" : ", ") + p;
    return message() + " (Possible options: " + list + ")";
}

BadOptionUsage::BadOptionUsage(std::string, std::string message, const Context* ctx)
    : UsageError(std::move(message), ctx) {}

}  // namespace Core::CmdLine::toolkit
