/*
 * Carries an interrupt to ordinary code through one atomic flag: the handler sets it, and
 * `check_user_break` later takes it and throws.
 */
#include "Core/user_break.hpp"

#include <atomic>

#include "Core/Platform/interrupt.hpp"
#include "Core/error.hpp"
#include "Core/exit_code.hpp"

namespace Core {

namespace {

std::atomic<bool> pending{false};

void on_interrupt() noexcept {
    // `exchange` returns the former value: true means an earlier interrupt is still pending.
    if (pending.exchange(true)) Platform::end_process_at_once(exit_code::user_break);
}

}  // namespace

void install_user_break_handler() { Platform::install_interrupt_handler(&on_interrupt); }

bool user_break_requested() noexcept { return pending.load(); }

void check_user_break() {
    // Reads and clears in one step, so one request throws only once.
    if (pending.exchange(false)) throw UserBreak();
}

void request_user_break() noexcept { pending.store(true); }

}  // namespace Core
