/*
 * Adds fixed environment defaults to the caller's options, then starts the built program through
 * run_program.
 */
#include "support/run_program.hpp"

namespace test_support {

ProgramResult run_veruvizaver(const std::vector<std::string>& args, RunOptions options) {
    for (const char* name :
         {"NO_COLOR", "FORCE_COLOR", "VYR_STDOUT_IS_TERMINAL", "VYR_STDOUT_WIDTH",
          "VERUVIZAVER_VERBOSE", "VERUVIZAVER_QUIET", "VERUVIZAVER_DEBUG", "VERUVIZAVER_LOG_FILE",
          "VERUVIZAVER_LOGGING_CONFIG", "VERUVIZAVER_DEBUG_LOGGING_CONFIG"}) {
        // An entry the caller already made is kept, so a test can still set NO_COLOR or another of
        // these itself.
        options.env.try_emplace(name, std::nullopt);
    }
    options.env.try_emplace("COLUMNS", "80");
    return run_program(VERUVIZAVER_EXE, args, options);
}

}  // namespace test_support
