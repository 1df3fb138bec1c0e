/*
 * Turns what the parser found into the values a command receives, and describes parameters for
 * help, usage and error texts. `handle_parse_result` is the centre: it picks a value by source,
 * records that source, converts the value, checks that a required one is present, runs the
 * callback and stores the result in the context. Options and arguments differ in how they are
 * named, registered with the parser and printed. Options can also be set through an environment
 * variable whose name is formed from the context's prefix.
 */
#include "Core/CmdLine/toolkit/parameter.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/CmdLine/toolkit/errors.hpp"
#include "Core/CmdLine/toolkit/parser.hpp"
#include "Core/Platform/environment.hpp"

namespace Core::CmdLine::toolkit {

namespace {

std::string upper(std::string text) {
    // The character is taken as unsigned because `toupper` is undefined for negative values, which
    // bytes above 0x7f can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c == '-' ? '_' : static_cast<char>(std::toupper(c));
    });
    return text;
}

// Serves both as the sort key that tells long names from short ones and as the number of
// characters to strip from a name.
size_t prefix_length(const std::string& opt) { return opt.compare(0, 2, "--") == 0 ? 2 : 1; }

// "-v, --verbose": short names first, as typed otherwise.
std::string join_options(std::vector<std::string> opts) {
    // The sort is stable, so names with equally long prefixes keep their declared order. It works
    // on a copy and leaves the option's own list alone.
    std::stable_sort(opts.begin(), opts.end(), [](const std::string& a, const std::string& b) {
        return prefix_length(a) < prefix_length(b);
    });
    std::string out;
    for (const std::string& opt : opts) out += (out.empty() ? "" : ", ") + opt;
    return out;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> Parameter::get_help_record(Context&) {
    return std::nullopt;
}

std::vector<std::string> Parameter::get_usage_pieces(const Context&) const { return {}; }

std::string Parameter::make_metavar() const {
    std::string metavar = type ? type->metavar() : "TEXT";
    if (nargs != 1) metavar += "...";
    return metavar;
}

std::optional<Value> Parameter::value_from_environment(const Context&) const {
    // The first variable with a text wins; one that is set but empty is passed over like an unset
    // one.
    for (const std::string& name : envvar) {
        std::optional<std::string> value = Platform::environment_variable(name);
        if (value && !value->empty()) return Value(std::move(*value));
    }
    return std::nullopt;
}

bool Parameter::value_is_missing(const Value& value) const {
    if (value.is_null()) return true;
    // An empty sequence is missing only where several values are possible. An empty string counts
    // as a value.
    if ((nargs != 1 || multiple) && value.is_sequence() && value.as_sequence().empty()) return true;
    return false;
}

Value Parameter::type_cast_value(const Context& ctx, const Value& value) const {
    // Callbacks of repeatable or unlimited parameters thus get an empty sequence and not null.
    // With a fixed count such as 2, null stays null.
    if (value.is_null()) return (multiple || nargs == -1) ? Value(Sequence{}) : Value();
    auto convert_one = [&](const Value& v) { return type ? type->convert(v, this, &ctx) : v; };
    if (multiple || nargs != 1) {
        Sequence converted;
        if (value.is_sequence()) {
            for (const Value& item : value.as_sequence()) converted.push_back(convert_one(item));
        } else {
            // A single value, for instance a default or an environment text, becomes a sequence of
            // one.
            converted.push_back(convert_one(value));
        }
        return converted;
    }
    return convert_one(value);
}

Value Parameter::handle_parse_result(Context& ctx, const ParseResult& result) {
    Value value;
    ParameterSource source = ParameterSource::CommandLine;
    if (auto it = result.values.find(name); it != result.values.end()) {
        value = it->second;
    } else if (auto from_env = value_from_environment(ctx)) {
        value = *from_env;
        source = ParameterSource::Environment;
    } else {
        value = default_value.value_or(Value());
        source = ParameterSource::Default;
    }
    // Recorded before conversion and callback, so the callback can already ask the context where
    // the value came from.
    ctx.set_parameter_source(name, source);
    // Defaults and environment texts take the same conversion as typed values.
    value = type_cast_value(ctx, value);
    // The check comes after conversion, which may have turned null into an empty sequence;
    // `value_is_missing` covers both. Under resilient parsing a missing value goes on to the
    // callback.
    if (required && value_is_missing(value) && !ctx.resilient_parsing) {
        throw MissingParameter(&ctx, this);
    }
    // The callback's result replaces the value and is neither converted nor checked again. It runs
    // even when the value is not exposed in the context.
    if (callback) value = callback(ctx, *this, value);
    if (expose_value) ctx.params.set(name, value);
    return value;
}

Option::Option(std::vector<std::string> decls) {
    type = string_type();
    parse_decls(std::move(decls));
}

void Option::parse_decls(std::vector<std::string> decls) {
    std::vector<std::string> possible_names;
    for (const std::string& decl : decls) {
        if (decl.empty()) continue;
        // A declaration without a dash names the parameter itself and overrides the derived name;
        // the last such one counts.
        if (decl[0] != '-') {
            name = decl;
            continue;
        }
        // "--verbose/--no-verbose" declares an on and an off name. Only the part before the slash
        // can supply the parameter's name.
        if (size_t slash = decl.find('/'); slash != std::string::npos) {
            opts.push_back(decl.substr(0, slash));
            secondary_opts.push_back(decl.substr(slash + 1));
            possible_names.push_back(decl.substr(0, slash));
        } else {
            opts.push_back(decl);
            possible_names.push_back(decl);
        }
    }
    if (name.empty() && !possible_names.empty()) {
        // Long names come first, in declared order, so "-l" with "--log-file" gives `log_file`,
        // while "-l" alone gives `l`.
        std::stable_sort(possible_names.begin(), possible_names.end(),
                         [](const std::string& a, const std::string& b) {
                             return prefix_length(a) > prefix_length(b);
                         });
        const std::string& chosen = possible_names.front();
        name = chosen.substr(prefix_length(chosen));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
            return c == '-' ? '_' : static_cast<char>(std::tolower(c));
        });
    }
    if (!secondary_opts.empty()) is_flag = true;
}

std::shared_ptr<Option> Option::flag(std::vector<std::string> decls, std::string help) {
    auto option = std::make_shared<Option>(std::move(decls));
    option->is_flag = true;
    option->type = bool_type();
    option->default_value = false;
    option->help = std::move(help);
    return option;
}

std::shared_ptr<Option> Option::value(std::vector<std::string> decls, ParamTypePtr type,
                                      std::string help) {
    auto option = std::make_shared<Option>(std::move(decls));
    option->type = std::move(type);
    option->help = std::move(help);
    return option;
}

std::string Option::make_metavar() const {
    if (metavar) return *metavar;
    return Parameter::make_metavar();
}

std::optional<std::pair<std::string, std::string>> Option::get_help_record(Context&) {
    // Without a record the option is left out of the help, though it is still registered with the
    // parser.
    if (hidden) return std::nullopt;
    auto write_opts = [&](const std::vector<std::string>& names) {
        std::string text = join_options(names);
        if (!is_flag) text += " " + make_metavar();
        return text;
    };
    std::string names = write_opts(opts);
    if (!secondary_opts.empty()) names += " / " + write_opts(secondary_opts);
    if (multiple) names += " [+]";
    std::string text = help_text();
    if (required) text = text.empty() ? "[required]" : text + "  [required]";
    return std::make_pair(names, text);
}

std::vector<std::string> Option::get_usage_pieces(const Context&) const { return {}; }

std::string Option::get_error_hint(const Context&) const {
    std::string hint;
    for (const std::string& opt : opts) hint += (hint.empty() ? "'" : " / '") + opt + "'";
    return hint;
}

void Option::add_to_parser(OptionParser& parser, const Context&) {
    parser.add_option(*this, !is_flag);
}

std::optional<Value> Option::value_from_environment(const Context& ctx) const {
    // A variable declared on the option itself wins over the automatic one, and its text is
    // returned whole.
    if (auto explicit_value = Parameter::value_from_environment(ctx)) return explicit_value;
    if (!allow_from_autoenv || !ctx.auto_envvar_prefix || name.empty()) return std::nullopt;
    // The prefix is used as given and only the name is changed: "APP" and `log_file` give
    // "APP_LOG_FILE".
    std::string variable = *ctx.auto_envvar_prefix + "_" + upper(name);
    const std::optional<std::string> found = Platform::environment_variable(variable);
    if (!found || found->empty()) return std::nullopt;
    const std::string& text = *found;
    if (!multiple) return Value(text);
    // A repeatable option takes several values separated by white space.
    Sequence values;
    std::string word;
    for (const char c : text) {
        // Runs of white space separate once, so "a  b" gives two values. A text of white space
        // alone gives an empty sequence, which a required option treats as missing.
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) values.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) values.push_back(word);
    return Value(std::move(values));
}

Argument::Argument(std::string name_, ParamTypePtr type_, bool required_) {
    name = std::move(name_);
    type = std::move(type_);
    required = required_;
}

std::string Argument::make_metavar() const {
    // An optional, unlimited argument named `dest_dir` shows as "[DEST_DIR]...". The brackets are
    // also put around an explicit metavar.
    std::string text = metavar ? *metavar : upper(name);
    if (!required) text = "[" + text + "]";
    if (nargs != 1) text += "...";
    return text;
}

std::vector<std::string> Argument::get_usage_pieces(const Context&) const {
    return {make_metavar()};
}

std::string Argument::get_error_hint(const Context&) const {
    // Uses the bare name without brackets or dots, so that an error reads "Missing argument
    // 'DEST_DIR'.".
    return "'" + (metavar ? *metavar : upper(name)) + "'";
}

void Argument::add_to_parser(OptionParser& parser, const Context&) { parser.add_argument(*this); }

}  // namespace Core::CmdLine::toolkit
