#pragma once
/// `cli_main`: the outermost layer of a program's run.

#include <functional>
#include <source_location>

#include "Core/CmdLine/exception_handler.hpp"

namespace Core::CmdLine {

/// A program's run function.
using RunFunction = std::function<Value()>;

/// Wraps `run`: the wrapped run turns on ANSI colour handling of the Windows
/// console, installs a minimal logging set-up in which only CRITICAL records
/// pass (to standard error, when no handler exists yet), then, inside
/// `handling_exceptions(on_exception)`, settles whether standard output
/// counts as a terminal (a bad `VYR_STDOUT_IS_TERMINAL` fails here with a
/// `UserError`) and calls `run`, whose result it returns.
/// An empty `on_exception` means `handle_user_error`. A warning about the
/// variables of standard output names `where`, the caller's place.
RunFunction cli_main(RunFunction run, ExceptionHandler on_exception = {},
                     std::source_location where = std::source_location::current());

}  // namespace Core::CmdLine
