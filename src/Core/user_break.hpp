#pragma once
/// The console interrupt (Ctrl-C), and on POSIX systems SIGTERM and SIGHUP:
/// the signal only sets a flag; long loops and the command layer check it
/// and then throw `UserBreak`.

namespace Core {

/// Installs the interrupt handler. A second interrupt (or request to end)
/// while the first is still pending ends the process at once with the exit
/// code of a user break (the file being written is left as a temporary file,
/// which the next run removes).
void install_user_break_handler();

/// Whether an interrupt is pending.
bool user_break_requested() noexcept;

/// Throws `UserBreak` when an interrupt is pending (and clears it).
void check_user_break();

/// Marks an interrupt as pending, as the signal does (tests).
void request_user_break() noexcept;

}  // namespace Core
