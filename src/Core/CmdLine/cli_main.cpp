#include "Core/CmdLine/cli_main.hpp"

#include "Core/CmdLine/handle_exceptions.hpp"
#include "Core/Logging/basic_config.hpp"
#include "Core/Win/console.hpp"
#include "Core/console_stream.hpp"

namespace Core::CmdLine {

RunFunction cli_main(RunFunction run, ExceptionHandler on_exception, std::source_location where) {
    return [run = std::move(run), on_exception = std::move(on_exception), where]() -> Value {
        Core::Win::init();
        Logging::basicConfig({.level = Logging::CRITICAL});
        return handling_exceptions(on_exception, [&run, &where]() -> Value {
            // Standard output settles first whether it counts as a terminal,
            // so that a bad VYR_STDOUT_IS_TERMINAL is reported like any user
            // error before anything is written, not in the middle of output.
            (void)stdout_stream().is_terminal(where);
            return run();
        });
    };
}

}  // namespace Core::CmdLine
