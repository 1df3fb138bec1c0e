#include <signal.h>
#include <unistd.h>

#include "Core/Platform/interrupt.hpp"

namespace Core::Platform {

namespace {

void (*interrupt_handler)() noexcept = nullptr;

extern "C" void on_sigint(int) {
    if (interrupt_handler != nullptr) interrupt_handler();
}

}  // namespace

void install_interrupt_handler(void (*handler)() noexcept) {
    interrupt_handler = handler;
    struct sigaction action {};
    action.sa_handler = &on_sigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void end_process_on_interrupt() noexcept {
    signal(SIGINT, SIG_DFL);
    raise(SIGINT);
    _exit(130);
}

}  // namespace Core::Platform
