#pragma once
/// Call traces: captured cheaply where a failure is made (addresses only),
/// resolved to functions, source files and lines only when they are shown.
///
///     Lines of a trace, outermost call first:
///       at zazodeverovev::cli::main (src/zazodeverovev/cli/main.cpp:14)
///       ... 4 frames of Core
///       at lambda in zazodeverovev::cli::run_zazodeverovev (src/zazodeverovev/cli/...:100)
///       ... 2 frames of the standard library
///       at zazodeverovev::cli::force_error_command (src/zazodeverovev/cli/force_error.cpp:9)

#include <string>
#include <string_view>
#include <vector>

namespace Core {

/// One call of a trace as the platform resolves it.
struct StackFrame {
    /// The function's demangled name, as the symbol table or the debug
    /// information gives it; empty when unknown.
    std::string function{};
    /// The source file (relative to the project for the program's own
    /// code); empty when unknown.
    std::string file{};
    /// The line in `file`; 0 when unknown.
    int line = 0;
    /// The call was inlined: its code lies inside the next frame's function.
    bool inlined = false;
};

class StackTrace {
  public:
    StackTrace() = default;
    /// The calls on the current thread's stack, leaving out the innermost
    /// `skip` frames besides this function's own.
    static StackTrace capture(int skip = 0);

    bool empty() const noexcept { return frames_.empty(); }
    /// The return address of each call, innermost first.
    const std::vector<void*>& return_addresses() const noexcept { return frames_; }
    /// The trace as `format_stack_frames` lays it out; `failure_type` names
    /// the failure that the trace was captured for, if any.
    std::string to_string(std::string_view failure_type = {}) const;

  private:
    std::vector<void*> frames_;
};

/// The lines of a trace that a person reads, from frames given innermost
/// first: one line per call, outermost first, "  at <function> (<file>:<line>)".
/// Left out: frames outside `main` (the loader's and the C library's),
/// frames without a name, the standard library's call plumbing
/// (std::function, std::invoke, ...) and, when `failure_type` names the
/// failure the trace was captured for (as `error_type_name` gives it), the
/// innermost frames that construct it. A run of other standard library
/// frames folds into one line "  ... N frames of the standard library", and
/// a run of two or more frames of the framework (namespace Core) that leads
/// on to the program's own code into "  ... N frames of Core". Names are
/// shortened by `Inspect::readable_function_name`; a lambda inlined into its
/// caller is named after the function that defines it when the trace tells.
std::string format_stack_frames(const std::vector<StackFrame>& innermost_first,
                                std::string_view failure_type = {});

}  // namespace Core
