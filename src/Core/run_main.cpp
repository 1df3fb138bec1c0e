#include "Core/run_main.hpp"

#include "Core/Logging/logger.hpp"
#include "Core/console_stream.hpp"
#include "Core/error.hpp"
#include "Core/exit_code.hpp"

namespace Core {

int run_main(const std::function<void()>& program) {
    // Log files are complete only once their handlers are closed (a bzip2
    // stream gets its end there), whichever way the run ends.
    struct CloseLogHandlers {
        ~CloseLogHandlers() { Logging::shutdown(); }
    } close_log_handlers;
    try {
        program();
        stdout_stream().flush();
        return exit_code::ok;
    } catch (const ExitRequest& exit) {
        stdout_stream().flush();
        return exit.code();
    } catch (...) {
        stdout_stream().flush();
        stderr_stream().write(describe_failure(std::current_exception()));
        stderr_stream().flush();
        return exit_code::failure;
    }
}

}  // namespace Core
