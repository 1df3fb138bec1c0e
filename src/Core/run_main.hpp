#pragma once
/// The outermost frame of a program: turns the end of a run into the
/// process's exit code.

#include <functional>

namespace Core {

/// Runs `program` and gives the exit code: 0 after a normal return, the
/// code of an exit request, or 1 after writing the description and call
/// trace of a failure that leaves the program to standard error. Every log
/// handler is flushed and closed at the end.
int run_main(const std::function<void()>& program);

}  // namespace Core
