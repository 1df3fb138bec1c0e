/*
 * Passes Ctrl-C and Ctrl-Break to one process-wide handler, which Windows runs on a separate
 * thread.
 */
#include <windows.h>

#include <cstdlib>

#include "Core/Platform/interrupt.hpp"

namespace Core::Platform {

namespace {

void (*interrupt_handler)() noexcept = nullptr;

BOOL WINAPI on_console_control(DWORD type) {
    // FALSE leaves other events, such as closing the console, to the next handler; TRUE stops the
    // default one from ending the process.
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    if (interrupt_handler != nullptr) interrupt_handler();
    return TRUE;
}

}  // namespace

void install_interrupt_handler(void (*handler)() noexcept) {
    interrupt_handler = handler;
    SetConsoleCtrlHandler(&on_console_control, TRUE);
}

void end_process_at_once(int exit_code) noexcept { ExitProcess(static_cast<UINT>(exit_code)); }

}  // namespace Core::Platform
