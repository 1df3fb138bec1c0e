#include "Core/CmdLine/cli_main.hpp"

#include "Core/CmdLine/handle_exceptions.hpp"
#include "Core/Logging/basic_config.hpp"
#include "Core/Win/console.hpp"

namespace Core::CmdLine {

RunFunction cli_main(RunFunction run, ExceptionHandler on_exception) {
    return [run = std::move(run), on_exception = std::move(on_exception)]() -> Value {
        Core::Win::init();
        Logging::basicConfig({.level = Logging::CRITICAL});
        return handling_exceptions(on_exception, run);
    };
}

}  // namespace Core::CmdLine
