/*
 * Sends each warning to one process-wide display function, kept with its mutex in a function-local
 * static that is built on first use. An empty function there means the default display, which
 * holds the lock of the error stream while it writes and flushes its line.
 */
#include "Core/warnings.hpp"

#include <mutex>
#include <utility>

#include "Core/console_stream.hpp"

namespace Core {
namespace {

void default_show_warning(const Warning& warning) {
    ConsoleStream& err = stderr_stream();
    auto hold = err.lock();
    err.write_line(warning.filename + ":" + std::to_string(warning.lineno) + ": " +
                   warning.category + ": " + warning.message);
    err.flush();
}

struct WarningDisplay {
    std::mutex mutex;
    ShowWarning show;
};

WarningDisplay& display() {
    static WarningDisplay instance;
    return instance;
}

}  // namespace

void issue_warning(std::string message, std::source_location where) {
    Warning warning{std::move(message), "UserWarning", where.file_name(),
                    static_cast<int64_t>(where.line())};
    ShowWarning show;
    {
        // Only the copy is made under the lock; that copy stays callable even if another thread
        // replaces the display meanwhile.
        std::lock_guard guard(display().mutex);
        show = display().show;
    }
    // The display runs outside the lock, so it may itself issue warnings.
    if (show) {
        show(warning);
    } else {
        default_show_warning(warning);
    }
}

ShowWarning set_show_warning(ShowWarning show) {
    std::lock_guard guard(display().mutex);
    return std::exchange(display().show, std::move(show));
}

}  // namespace Core
