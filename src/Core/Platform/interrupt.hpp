#pragma once
/// The console interrupt signal (SIGINT, or Ctrl-C on the Windows console),
/// and on POSIX systems the requests to end that come as SIGTERM and SIGHUP,
/// handled alike.

namespace Core::Platform {

/// Calls `handler` (async-signal-safe code only) on each interrupt or
/// request to end.
void install_interrupt_handler(void (*handler)() noexcept);

/// Ends the process at once with `exit_code`, from inside the handler:
/// nothing is unwound, flushed or closed.
[[noreturn]] void end_process_at_once(int exit_code) noexcept;

}  // namespace Core::Platform
