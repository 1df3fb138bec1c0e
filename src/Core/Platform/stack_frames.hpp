#pragma once
// The platform half of `StackTrace`: stack_trace_posix.cpp and
// stack_trace_win32.cpp each define `StackTrace::capture` and this.

#include <vector>

#include "Core/stack_trace.hpp"

namespace Core::Platform {

/// The calls at the given return addresses (innermost first), innermost
/// first; a call whose code was inlined gives one frame for each inlined
/// function before the frame of the function that holds it. Never fails:
/// what cannot be found is left empty.
std::vector<StackFrame> resolve_stack_frames(const std::vector<void*>& addresses);

}  // namespace Core::Platform
