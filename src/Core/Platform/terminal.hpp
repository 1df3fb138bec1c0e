#pragma once
/// Terminal facts about the process's standard streams, as it was started.

namespace Core::Platform {

enum class StdStream { In, Out, Err };

/// Whether the standard stream is attached to a terminal.
bool stream_is_terminal(StdStream stream) noexcept;

/// Writes raw bytes to standard output or standard error; returns false on a
/// write failure.
bool write_std(StdStream stream, const char* data, unsigned long size) noexcept;
void flush_std(StdStream stream) noexcept;

}  // namespace Core::Platform
