#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "Core/Platform/interrupt.hpp"

namespace Core::Platform {

namespace {

void (*interrupt_handler)() noexcept = nullptr;
// The signal that came last, so that a second one ends the process by it.
volatile sig_atomic_t last_signal = SIGINT;

extern "C" void on_signal(int signal_number) {
    last_signal = signal_number;
    if (interrupt_handler != nullptr) interrupt_handler();
}

}  // namespace

void install_interrupt_handler(void (*handler)() noexcept) {
    interrupt_handler = handler;
    struct sigaction action {};
    action.sa_handler = &on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A request to end (kill's default) or a closed terminal ends the run
    // as an interrupt does, so that it cleans up after itself.
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

void end_process_on_interrupt() noexcept {
    const int signal_number = last_signal;
    signal(signal_number, SIG_DFL);
    // Called from the handler, where the signal is blocked until it returns.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

}  // namespace Core::Platform
