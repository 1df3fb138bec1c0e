#pragma once
/// The command-line parser: splits the words into options, their values and
/// positional arguments.

#include <map>
#include <string>
#include <vector>

#include "Core/CmdLine/toolkit/parameter.hpp"

namespace Core::CmdLine::toolkit {

class Context;

class OptionParser {
  public:
    explicit OptionParser(const Context& ctx);

    /// Registers an option's names. `takes_value` false makes it a flag
    /// storing `flag_value`; secondary names store `secondary_value`.
    void add_option(Option& option, bool takes_value);
    void add_argument(Argument& argument);

    /// Parses `args`. Options are recognised up to the first positional word
    /// unless interspersed arguments are allowed; "--" ends the options;
    /// "-abc" combines short flags; "--opt=value" and "--opt value" both
    /// work. Returns the values and sets `rest` to the words left over.
    ParseResult parse_args(std::vector<std::string> args, std::vector<std::string>& rest);

  private:
    struct Entry {
        Option* option;
        bool takes_value;
        Value store;  // what a flag stores
    };

    void process_long(const std::string& arg, std::vector<std::string>& rargs, ParseResult& r);
    void process_short(const std::string& arg, std::vector<std::string>& rargs, ParseResult& r);
    void store(const Entry& entry, Value value, ParseResult& r);
    std::vector<std::string> long_names() const;

    const Context& ctx_;
    std::map<std::string, Entry> long_;
    std::map<std::string, Entry> short_;
    std::vector<Argument*> arguments_;
};

}  // namespace Core::CmdLine::toolkit
