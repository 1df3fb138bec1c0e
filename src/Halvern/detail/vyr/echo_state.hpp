#pragma once
/// `EchoState`: where and how `echo` writes, and what the terminal on
/// standard output is like. With the default getter each thread has its own
/// state, made on its first echo, indenting with `echo_indent` and writing
/// with `_print`.

#include <cstdint>
#include <functional>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>

#include "Halvern/detail/vyr/line_prefix.hpp"

namespace Halvern::detail::vyr {

/// Writes one line chunk.
using LineChunkWriter = std::function<void(std::string_view)>;

/// Stops a chunk that holds a line feed anywhere but as its last character
/// (AssertionError).
void check_line_chunk(std::string_view chunk);

class EchoState {
  public:
    /// A state that indents with `prefix_object` (which must outlive it) and
    /// writes with `line_chunk_writer`.
    EchoState(const LinePrefix& prefix_object, LineChunkWriter line_chunk_writer);
    EchoState(const EchoState&) = delete;
    EchoState& operator=(const EchoState&) = delete;

    /// The state's own lock (not re-entrant): held while one echo writes.
    std::mutex& mutex() noexcept { return mutex_; }

    /// Whether the next chunk begins a new line and gets the prefix; true at
    /// start.
    bool indent_next_line() const noexcept { return indent_next_line_; }
    void set_indent_next_line(bool value) noexcept { indent_next_line_ = value; }

    /// The prefix object's text when it is on, else empty.
    std::string prefix() const;

    /// `VYR_STDOUT_IS_TERMINAL` when set; otherwise whether standard output
    /// is a terminal. Fails with `UserError` on a bad value.
    bool is_terminal(std::source_location where = std::source_location::current()) const;
    /// `VYR_STDOUT_WIDTH` (80 when unset) when `VYR_STDOUT_IS_TERMINAL` is
    /// set to a true word; otherwise the console width.
    int64_t columns(std::source_location where = std::source_location::current()) const;

    /// Checks the chunk rule and hands the chunk to the writer.
    void print_line_chunk(std::string_view line) const;

  private:
    const LinePrefix& prefix_object_;
    LineChunkWriter line_chunk_writer_;
    std::mutex mutex_;
    bool indent_next_line_ = true;
};

/// Gives the `EchoState` to use.
using GetEchoStateFunction = std::function<EchoState&()>;

/// The calling thread's state, made on its first call with `echo_indent`
/// as prefix object and `_print` as writer.
EchoState& get_thread_local_echo_state();

/// Writes `line` to standard output unchanged and flushes at once.
void _print(std::string_view line);

}  // namespace Halvern::detail::vyr
