#pragma once
/// The top command group "veruvizaver" and its run.

#include <exception>
#include <string>
#include <vector>

#include "Core/CmdLine/group.hpp"
#include "Core/Logging/Logging.hpp"

namespace zazodeverovev::cli {

/// The top group, declared on first use (after the help formatter of every
/// context is made the rich one).
Core::CmdLine::Group& zazodeverovev();

/// "veruvizaver.entry-point": parent of one logger per command.
const Core::Logging::CallableMsgLoggerAdapter& entry_point_log();
/// "veruvizaver.exception": used by both error-handler layers.
const Core::Logging::CallableMsgLoggerAdapter& exception_log();
/// "veruvizaver.cmdline": the invocation line.
const Core::Logging::CallableMsgLoggerAdapter& cmdline_log();

/// `handle_user_error` with the logger `exception_log`.
Core::Value _handle_user_error(const std::exception_ptr& exc);

/// The command wrapper of every command: traces each call at DEBUG on
/// "veruvizaver.entry-point.<command name>".
Core::CmdLine::CallbackWrapper _make_command_decorator(const std::vector<std::string>& args,
                                                       const Core::CmdLine::DeclSettings& settings);

/// Logs a line of "-" as long as the invocation line, then the invocation
/// line "User invoked: veruvizaver ...".
void _log_cmdline_call(const Core::Logging::LogCall& log);

/// Runs the top group on the process's command line inside the outermost
/// error handler; gives the command's result (0 after a help display).
Core::Value run_zazodeverovev();

}  // namespace zazodeverovev::cli
