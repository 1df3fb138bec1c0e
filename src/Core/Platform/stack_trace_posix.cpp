// Call traces on POSIX systems: return addresses from the C library's
// backtrace(), functions, files and lines from GCC's libbacktrace, which
// reads the program's own symbol and line tables, with the dynamic
// linker's symbols as the last resort.
#include <backtrace.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <string>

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

// A program without debug information, or one whose file cannot be read,
// still has names from its symbol table: the failure is not worth a word.
void ignore_error(void*, const char*, int) {}

// Reading the symbol and line tables is left to the first trace that is
// resolved; the state is kept for the rest of the process, as libbacktrace
// cannot release it.
backtrace_state* shared_state() {
    static backtrace_state* const state =
        ::backtrace_create_state(nullptr, /*threaded=*/1, ignore_error, nullptr);
    return state;
}

std::string readable(const char* name) {
    if (name == nullptr) return {};
    std::string_view text(name);
    return text.starts_with("_Z") ? demangle(name) : std::string(text);
}

int add_location(void* data, uintptr_t, const char* file, int line, const char* function) {
    auto& frames = *static_cast<std::vector<StackFrame>*>(data);
    if (function == nullptr && file == nullptr) return 0;
    frames.push_back(StackFrame{.function = readable(function),
                                .file = file != nullptr ? file : "",
                                .line = line,
                                .inlined = true});
    return 0;
}

void set_symbol(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t) {
    if (symbol != nullptr) *static_cast<std::string*>(data) = readable(symbol);
}

// The symbol that the dynamic linker knows for an address, for code whose
// file libbacktrace could not read.
std::string dynamic_symbol(uintptr_t pc) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(pc), &info) == 0) return {};
    return readable(info.dli_sname);
}

}  // namespace

std::vector<StackFrame> resolve_stack_frames(const std::vector<void*>& addresses) {
    backtrace_state* state = shared_state();
    std::vector<StackFrame> frames;
    for (void* address : addresses) {
        // A return address: the call is the instruction before it.
        uintptr_t pc = reinterpret_cast<uintptr_t>(address) - 1;
        size_t first = frames.size();
        std::string symbol;
        if (state != nullptr) {
            ::backtrace_pcinfo(state, pc, add_location, ignore_error, &frames);
            ::backtrace_syminfo(state, pc, set_symbol, ignore_error, &symbol);
        }
        if (symbol.empty()) symbol = dynamic_symbol(pc);
        if (frames.size() == first) frames.push_back(StackFrame{});
        // The last location is the function that holds the code; the symbol
        // table names it in full where the line tables may not.
        StackFrame& holder = frames.back();
        holder.inlined = false;
        if (!symbol.empty()) holder.function = std::move(symbol);
    }
    return frames;
}

}  // namespace Platform
}  // namespace Core
