#pragma once
/// The warnings channel: code issues a warning once it has something to say
/// that is neither a failure nor a log record only; the display of warnings
/// is one function for the whole process (a front end may put its own in
/// place).
///
///     issue_warning("TOOL_STDOUT_WIDTH is not set.");
///     // standard error: "src/x.cpp:12: UserWarning: TOOL_STDOUT_WIDTH is not set."

#include <cstdint>
#include <functional>
#include <source_location>
#include <string>

namespace Core {

/// One issued warning.
struct Warning {
    std::string message;
    /// The category's name; every warning of the system is a "UserWarning".
    std::string category;
    /// Where the code that issued it is.
    std::string filename;
    int64_t lineno = 0;
};

/// Shows one warning.
using ShowWarning = std::function<void(const Warning&)>;

/// Issues `message` as a warning of the general user-warning category,
/// attributed to `where` (the caller by default).
void issue_warning(std::string message,
                   std::source_location where = std::source_location::current());

/// Puts `show` in place as the display of warnings for the whole process and
/// gives the previous one; an empty function restores the default display,
/// which writes "{filename}:{lineno}: {category}: {message}" to standard
/// error.
ShowWarning set_show_warning(ShowWarning show);

}  // namespace Core
