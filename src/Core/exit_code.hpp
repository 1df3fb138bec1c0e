#pragma once
/// The exit codes with which the framework ends a process, in one place: the
/// failure handlers, the outermost frame of a program and the interrupt
/// handler all take them from here. Usage failures of the command-line
/// toolkit carry their own code.

namespace Core::exit_code {

/// A run that ended normally.
inline constexpr int ok = 0;
/// A reported failure (a user error, a stop) or an internal failure.
inline constexpr int failure = 1;
/// An interrupt from the console or a request to end, whether the program
/// reports it ("User break") or a second one ends the process at once.
inline constexpr int user_break = failure;

}  // namespace Core::exit_code
