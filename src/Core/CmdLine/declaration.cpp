/*
 * Answers whether a parameter name is taken, either by an adder's option or by the declaration
 * itself, and copies the toolkit's share of the settings into a specification.
 */
#include "Core/CmdLine/declaration.hpp"

#include <algorithm>

namespace Core::CmdLine {

bool DeclaredCallback::has_param(std::string_view name) const {
    return std::any_of(params.begin(), params.end(),
                       [&](const ParamPtr& p) { return p->name == name; }) ||
           std::find(existing_names.begin(), existing_names.end(), name) != existing_names.end();
}

// Framework settings, such as those for logging, are not carried over, so the layers must have
// used them before this call.
toolkit::CommandSpec DeclSettings::toolkit_spec() const {
    toolkit::CommandSpec spec;
    spec.name = name();
    spec.callback = callback;
    spec.params = params;
    spec.help = help;
    spec.short_help = short_help;
    spec.epilog = epilog;
    spec.hidden = hidden;
    spec.context_settings = context_settings;
    return spec;
}

}  // namespace Core::CmdLine
