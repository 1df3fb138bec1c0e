#include "Core/run_main.hpp"

#include "Core/console_stream.hpp"
#include "Core/error.hpp"

namespace Core {

int run_main(const std::function<void()>& program) {
    try {
        program();
        stdout_stream().flush();
        return 0;
    } catch (const ExitRequest& exit) {
        stdout_stream().flush();
        return exit.code();
    } catch (...) {
        stdout_stream().flush();
        stderr_stream().write(describe_failure(std::current_exception()));
        stderr_stream().flush();
        return 1;
    }
}

}  // namespace Core
