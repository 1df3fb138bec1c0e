#pragma once
/// Parameters of a command: options (named, "-v"/"--verbose") and arguments
/// (positional).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/CmdLine/toolkit/types.hpp"
#include "Core/value.hpp"

namespace Core::CmdLine::toolkit {

class Context;
class OptionParser;

/// What the parser found on the command line: values by parameter name and
/// the order in which parameters appeared.
struct ParseResult {
    std::map<std::string, Value> values;
    std::vector<std::string> order;
};

class Parameter;
/// A processing callback: gets the converted value, returns the value to use.
using ProcessCallback = std::function<Value(Context&, Parameter&, const Value&)>;

class Parameter {
  public:
    virtual ~Parameter() = default;

    /// The parameter name under which the callback receives the value.
    std::string name;
    ParamTypePtr type;
    bool required = false;
    std::optional<Value> default_value;
    bool multiple = false;
    /// How many values one use takes; -1 for all the rest (arguments only).
    int nargs = 1;
    bool is_eager = false;
    /// Whether the value is passed to the callback.
    bool expose_value = true;
    ProcessCallback callback;
    /// Environment variables consulted when the command line has no value.
    std::vector<std::string> envvar;
    bool hidden = false;

    /// "option" or "argument".
    virtual std::string param_type_name() const = 0;
    /// Names and help text for the help listing, or absent (hidden, arguments).
    virtual std::optional<std::pair<std::string, std::string>> get_help_record(Context& ctx);
    /// The words the parameter adds to the usage line.
    virtual std::vector<std::string> get_usage_pieces(const Context& ctx) const;
    /// How failures name the parameter ("'--verbose' / '-v'", "'DEST_DIR'").
    virtual std::string get_error_hint(const Context& ctx) const = 0;
    /// The placeholder shown for the value.
    virtual std::string make_metavar() const;
    /// Whether the parameter may be given more than once.
    bool may_repeat() const noexcept { return multiple; }

    virtual void add_to_parser(OptionParser& parser, const Context& ctx) = 0;
    /// Takes this parameter's value from the parse result, the environment
    /// or the default, converts and checks it, runs the processing callback
    /// and stores the value in the context when exposed.
    virtual Value handle_parse_result(Context& ctx, const ParseResult& result);

  protected:
    virtual std::optional<Value> value_from_environment(const Context& ctx) const;
    Value type_cast_value(const Context& ctx, const Value& value) const;
    bool value_is_missing(const Value& value) const;
};

using ParamPtr = std::shared_ptr<Parameter>;

/// A named option. Declarations: "--name", "-n", "--flag/--no-flag" (an
/// on/off flag), or a bare word giving the parameter name.
class Option : public Parameter {
  public:
    explicit Option(std::vector<std::string> decls);

    std::vector<std::string> opts;
    std::vector<std::string> secondary_opts;
    std::string help;
    bool is_flag = false;
    Value flag_value = true;
    /// Whether the option may take its value from "<PREFIX>_<NAME>".
    bool allow_from_autoenv = true;
    std::optional<std::string> metavar;

    /// An on/off flag: "-v" / "--verbose/--no-verbose".
    static std::shared_ptr<Option> flag(std::vector<std::string> decls, std::string help);
    /// An option that takes a value of `type`.
    static std::shared_ptr<Option> value(std::vector<std::string> decls, ParamTypePtr type,
                                         std::string help);

    std::string param_type_name() const override { return "option"; }
    std::optional<std::pair<std::string, std::string>> get_help_record(Context& ctx) override;
    std::vector<std::string> get_usage_pieces(const Context& ctx) const override;
    std::string get_error_hint(const Context& ctx) const override;
    std::string make_metavar() const override;
    void add_to_parser(OptionParser& parser, const Context& ctx) override;

    /// The help text the listing shows (the advanced layer swaps it).
    virtual std::string help_text() const { return help; }

  protected:
    std::optional<Value> value_from_environment(const Context& ctx) const override;

  private:
    void parse_decls(std::vector<std::string> decls);
};

/// A positional argument.
class Argument : public Parameter {
  public:
    /// `name` is the parameter name; the usage shows it upper-cased.
    Argument(std::string name, ParamTypePtr type, bool required = true);
    std::optional<std::string> metavar;

    std::string param_type_name() const override { return "argument"; }
    std::vector<std::string> get_usage_pieces(const Context& ctx) const override;
    std::string get_error_hint(const Context& ctx) const override;
    std::string make_metavar() const override;
    void add_to_parser(OptionParser& parser, const Context& ctx) override;
};

}  // namespace Core::CmdLine::toolkit
