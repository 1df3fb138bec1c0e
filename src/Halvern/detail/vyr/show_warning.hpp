#pragma once
/// The display of warnings for the whole process: one line on standard
/// error, "{filename}:{lineno}: " in dark grey, the category's label
/// ("User warning" for the general user-warning category) and ": ", then
/// the message in yellow.
///
///     install_show_warning();            // at the start of the program
///     Core::issue_warning("careful");
///     // src/tool/main.cpp:12: User warning: careful

#include "Core/warnings.hpp"

namespace Halvern::detail::vyr {

/// Writes `warning` as one line to standard error, its source file relative
/// to the project.
void _show_warning(const Core::Warning& warning);

/// Makes `_show_warning` the display of warnings for the whole process.
void install_show_warning();

}  // namespace Halvern::detail::vyr
