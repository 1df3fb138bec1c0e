#pragma once
/// The console interrupt signal (SIGINT, or Ctrl-C on the Windows console),
/// and on POSIX systems the requests to end that come as SIGTERM and SIGHUP,
/// handled alike.

namespace Core::Platform {

/// Calls `handler` (async-signal-safe code only) on each interrupt or
/// request to end.
void install_interrupt_handler(void (*handler)() noexcept);

/// Ends the process as the last interrupt or request to end would have,
/// had it not been handled.
[[noreturn]] void end_process_on_interrupt() noexcept;

}  // namespace Core::Platform
