#pragma once
/// The console interrupt signal (SIGINT, or Ctrl-C on the Windows console).

namespace Core::Platform {

/// Calls `handler` (async-signal-safe code only) on each interrupt.
void install_interrupt_handler(void (*handler)() noexcept);

/// Ends the process as an unhandled interrupt would.
[[noreturn]] void end_process_on_interrupt() noexcept;

}  // namespace Core::Platform
