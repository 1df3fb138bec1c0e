#include "Halvern/detail/vyr/progress.hpp"

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/console_stream.hpp"

namespace Halvern::detail::vyr {

Core::ProgressConsole echo_state_console(EchoState& state) {
    Core::ProgressConsole console = Core::default_progress_console();
    console.write = [&state](std::string_view text) {
        // Line chunks hold a line feed only at their end.
        while (!text.empty()) {
            size_t line_feed = text.find('\n');
            size_t length = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
            state.print_line_chunk(text.substr(0, length));
            text.remove_prefix(length);
        }
    };
    console.is_terminal = [&state] { return state.is_terminal(); };
    console.width = [&state] { return state.columns(); };
    // Where the state's writer ends is its own business: the display puts
    // its lines in place itself, through the state.
    console.live = nullptr;
    return console;
}

Core::ProgressSettings with_echo_console(Core::ProgressSettings settings) {
    if (!settings.console) {
        settings.console = echo_state_console(get_thread_local_echo_state());
        // The thread's state writes to standard output, which keeps the live
        // drawing below what is echoed or logged while it is shown.
        settings.console->live = &Core::stdout_stream();
    }
    return settings;
}

bool quiet_flag() { return Core::CmdLine::debug_ctx.quiet(); }

ProgressCtx::ProgressCtx(std::string caption, int64_t total, ProgressCtxOptions options) {
    Core::ProgressSettings settings = with_echo_console(std::move(options.display));
    if (!settings.transient) settings.transient = true;
    if (!settings.disable) settings.disable = Core::CmdLine::debug_ctx.quiet();
    display_ = Core::progress(std::move(settings));
    display_->start();
    Core::ProgressClock clock = options.get_time;
    if (!clock) clock = [display = display_.get()] { return display->get_time(); };
    const bool delayed = options.delay && *options.delay != 0;
    task_ =
        display_->add_task(echo_indent.str() + caption, static_cast<double>(total), 0, !delayed);
    delay_.emplace(std::move(clock), options.delay);
}

ProgressCtx::~ProgressCtx() {
    try {
        display_->stop();
    } catch (...) {
        // Leaving the scope must not fail on top of what may be failing.
    }
}

void ProgressCtx::update(const Core::ProgressUpdate& update) {
    Core::ProgressUpdate change = update;
    if (!change.refresh) change.refresh = true;
    if (delay_->check() && !change.visible) change.visible = true;
    display_->update(task_, change);
}

UpdateProgressFunction ProgressCtx::update_function() {
    return [this](const Core::ProgressUpdate& update) { this->update(update); };
}

}  // namespace Halvern::detail::vyr
