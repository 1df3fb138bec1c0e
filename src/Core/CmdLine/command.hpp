#pragma once
/// Option adders and `Command`, a stand-alone command with the framework's
/// logging options and error-handling layer, for programs without a group.
///
///     Command pack({.names = {"veruvizaver-pack"}, .callback = body,
///                   .params = {...}, .help = "..."});
///     return pack.main(args, {.prog_name = "veruvizaver-pack"});

#include <vector>

#include "Core/CmdLine/declaration.hpp"
#include "Core/CmdLine/toolkit/command.hpp"

namespace Core::CmdLine {

/// Passes the declaration's callback through each adder in turn; then
/// appends the options the adders declared to the declaration's parameters,
/// last declared first, and makes the final callback the declaration's.
/// Returns the final callback with what was recorded on it.
DeclaredCallback add_options(DeclSettings& settings, const std::vector<Adder>& adders);

/// Takes the logging settings out of `settings` (always); when
/// `configure_logging` (default true) wraps the callback in the
/// logging-configuration layer.
DeclaredCallback add_logging_configuration(DeclaredCallback callback, DeclSettings& settings);

/// An adder: with `Unspecified` it leaves the callback unchanged; otherwise
/// it applies `handle_exceptions(on_exception)`.
Adder add_error_handling(MaybeUnspecified<ExceptionHandler> on_exception = Unspecified);

/// What `Group` and `Command` add to a declaration: takes `on_exception`
/// out (default `handle_user_error`) and applies the logging configuration
/// and the error-handling layer.
void add_logging_and_error_handling(DeclSettings& settings);

/// A stand-alone command: its help lists all options, advanced ones
/// included, with their normal help texts, under the toolkit's "Options".
class Command : public toolkit::Command {
  public:
    explicit Command(DeclSettings settings);

  private:
    static toolkit::CommandSpec prepare(DeclSettings settings);
};

}  // namespace Core::CmdLine
