/*
 * Creates the framework's options and enforces their mutual exclusions at parse time. When an
 * option is processed, its own name and the names it excludes are looked up in the parse result,
 * and a conflict ends in a failure before the toolkit handles the value.
 */
#include "Core/CmdLine/option.hpp"

#include <algorithm>

#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/TextTools/join.hpp"

namespace Core::CmdLine {

namespace {

// A parameter name written as an option: "advanced_help" -> "--advanced-help".
std::string as_option(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return "--" + name;
}

}  // namespace

Option::Option(std::vector<std::string> decls) : toolkit::Option(std::move(decls)) {}

std::shared_ptr<Option> Option::flag(std::vector<std::string> decls, std::string help) {
    auto option = std::make_shared<Option>(std::move(decls));
    option->is_flag = true;
    option->type = toolkit::bool_type();
    // A flag that is not given thus has false to fall back on; value() sets no default.
    option->default_value = false;
    option->help = std::move(help);
    return option;
}

std::shared_ptr<Option> Option::value(std::vector<std::string> decls, toolkit::ParamTypePtr type,
                                      std::string help) {
    auto option = std::make_shared<Option>(std::move(decls));
    option->type = std::move(type);
    option->help = std::move(help);
    return option;
}

Value Option::handle_parse_result(toolkit::Context& ctx, const toolkit::ParseResult& result) {
    // Only what stands on the command line counts, not environment values
    // or defaults.
    if (result.values.count(name) != 0) {
        std::vector<std::string> given;
        for (const std::string& other : mutually_exclusive) {
            // The keys are parameter names, so `mutually_exclusive` must hold "advanced_help", not
            // "--advanced-help". It is enough for one of two options to name the other, as the
            // check looks at the whole parse result and not at what was processed before.
            if (result.values.count(other) != 0) given.push_back(other);
        }
        if (!given.empty()) {
            std::vector<std::string> quoted;
            for (const std::string& other : mutually_exclusive) {
                quoted.push_back("'" + as_option(other) + "'");
            }
            ctx.fail("'" + as_option(name) + "' is mutually exclusive with " +
                     TextTools::join(", ", quoted, std::string(" and ")));
        }
    }
    return toolkit::Option::handle_parse_result(ctx, result);
}

}  // namespace Core::CmdLine
