// Call traces on POSIX systems: return addresses from the C library's
// backtrace(), functions, files and lines from the program's own symbol and
// line tables, with the dynamic linker's symbols as the last resort.
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/Platform/demangle.hpp"
#include "Core/Platform/stack_frames.hpp"
#include "Core/stack_trace.hpp"

namespace Core {

StackTrace StackTrace::capture(int skip) {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
    // The trace begins at the caller: the frame whose return address is the
    // one into the caller. Counting frames would not do, since a sanitizer's
    // wrapper around backtrace() adds a frame of its own.
    void* const into_caller = __builtin_return_address(0);
    int first = 1;
    for (int i = 0; i < count; ++i) {
        if (frames[i] == into_caller) {
            first = i;
            break;
        }
    }
    StackTrace trace;
    for (int i = first + skip; i < count; ++i) trace.frames_.push_back(frames[i]);
    return trace;
}

namespace Platform {
namespace {

// The symbol that the dynamic linker knows for an address, for code whose
// file libbacktrace could not read.
std::string dynamic_symbol(uintptr_t pc) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(pc), &info) == 0) return {};
    const std::string_view name = info.dli_sname != nullptr ? info.dli_sname : "";
    return name.starts_with("_Z") ? demangle(info.dli_sname) : std::string(name);
}

}  // namespace

const ProgramTables* running_program_tables() {
    // The reader finds the running program's file and where it is loaded.
    static const ProgramTables tables{.symbol_of = dynamic_symbol};
    return &tables;
}

std::vector<StackFrame> resolve_stack_frames(const std::vector<void*>& addresses) {
    return frames_from_line_tables(addresses, *running_program_tables());
}

}  // namespace Platform
}  // namespace Core
