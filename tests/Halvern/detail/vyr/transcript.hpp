#pragma once
// What the echo layer writes to standard output during a test, escape
// sequences kept, and quiet mode for a scope.

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/console_stream.hpp"

namespace Halvern::detail::vyr::testing {

/// Standard output collected as a terminal would get it.
class Transcript {
  public:
    const std::string& text() const noexcept { return captured_.text(); }

  private:
    Core::CapturedStream captured_{Core::stdout_stream(), true};
};

/// The quiet flag set for the lifetime of the object.
struct QuietMode {
    QuietMode() { Core::CmdLine::debug_ctx.set_quiet(true); }
    ~QuietMode() { Core::CmdLine::debug_ctx.set_quiet(false); }
    QuietMode(const QuietMode&) = delete;
    QuietMode& operator=(const QuietMode&) = delete;
};

inline const std::string GREEN = "\x1b[32;1m";
inline const std::string BLUE = "\x1b[34;1m";
inline const std::string BOLD = "\x1b[1m";
inline const std::string DARK_YELLOW = "\x1b[33m";
inline const std::string RESET = "\x1b[0m";

}  // namespace Halvern::detail::vyr::testing
