#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "Core/Platform/interrupt.hpp"

namespace Core::Platform {

namespace {

void (*interrupt_handler)() noexcept = nullptr;

extern "C" void on_signal(int) {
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
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal_number, &action, nullptr);
}

void end_process_at_once(int exit_code) noexcept { _exit(exit_code); }

}  // namespace Core::Platform
