/*
 * Joins a prefix object and a chunk writer into the state that an echo works with. Questions about
 * the terminal are answered from the environment options first and from the console second.
 */
#include "Halvern/detail/vyr/echo_state.hpp"

#include "Core/Win/console.hpp"
#include "Core/console_stream.hpp"
#include "Core/error.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/env_options.hpp"

namespace Halvern::detail::vyr {

void check_line_chunk(std::string_view chunk) {
    size_t line_feed = chunk.find('\n');
    // Looking at the first line feed is enough: in "a\n" it sits at 1 and 1 + 1 is the size, while
    // "a\nb" and "\n\n" leave something after it and fail.
    if (line_feed != std::string_view::npos && line_feed + 1 != chunk.size()) {
        throw Core::AssertionError("A line chunk may end with a line feed but hold no other: " +
                                   Core::repr(chunk));
    }
}

EchoState::EchoState(const LinePrefix& prefix_object, LineChunkWriter line_chunk_writer)
    : prefix_object_(prefix_object), line_chunk_writer_(std::move(line_chunk_writer)) {}

std::string EchoState::prefix() const {
    return static_cast<bool>(prefix_object_) ? prefix_object_.str() : std::string();
}

bool EchoState::is_terminal(std::source_location where) const {
    // The console is asked either way; its answer counts when the variable is unset.
    bool console = Core::Win::is_terminal("stdout");
    return _env_is_stdout_terminal(where).value_or(console);
}

int64_t EchoState::columns(std::source_location where) const {
    // An absent option does not equal true, so both unset and false lead to the console width.
    if (_env_is_stdout_terminal(where) == true) return _env_stdout_columns();
    return Core::Win::width();
}

void EchoState::print_line_chunk(std::string_view line) const {
    check_line_chunk(line);
    line_chunk_writer_(line);
}

EchoState& get_thread_local_echo_state() {
    thread_local EchoState state(echo_indent, _print);
    return state;
}

void _print(std::string_view line) {
    Core::ConsoleStream& out = Core::stdout_stream();
    // Kept until the function returns, so write and flush happen under one hold.
    auto hold = out.lock();
    out.write(line);
    out.flush();
}

}  // namespace Halvern::detail::vyr
