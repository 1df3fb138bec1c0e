#pragma once
/// `Option`: the toolkit's option with three settings of the framework:
/// `advanced` (listed only in the advanced help, under "Advanced options"),
/// `advanced_help` (the help text of the advanced help) and
/// `mutually_exclusive` (parameter names that must not be given with it).

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/CmdLine/toolkit/parameter.hpp"

namespace Core::CmdLine {

class Option : public toolkit::Option {
  public:
    explicit Option(std::vector<std::string> decls);

    bool advanced = false;
    std::optional<std::string> advanced_help;
    std::set<std::string> mutually_exclusive;

    /// An on/off flag of the framework.
    static std::shared_ptr<Option> flag(std::vector<std::string> decls, std::string help);
    /// An option with a value of the framework.
    static std::shared_ptr<Option> value(std::vector<std::string> decls, toolkit::ParamTypePtr type,
                                         std::string help);

    /// Fails with "'--x' is mutually exclusive with '--y'" when this option
    /// and one of its exclusive options were both given on the command line,
    /// then processes the value as the toolkit does.
    Value handle_parse_result(toolkit::Context& ctx, const toolkit::ParseResult& result) override;
};

}  // namespace Core::CmdLine
