// Call traces on Windows: return addresses from RtlCaptureStackBackTrace,
// functions, files and lines from DbgHelp.
#include <windows.h>
// dbghelp.h needs the declarations of windows.h first.
#include <dbghelp.h>

#include <mutex>
#include <string>

#include "Core/Platform/demangle.hpp"
#include "Core/Platform/stack_frames.hpp"
#include "Core/stack_trace.hpp"

namespace Core {

StackTrace StackTrace::capture(int skip) {
    constexpr int kMaxFrames = 62;
    void* frames[kMaxFrames];
    // Frame 0 is this function.
    USHORT count =
        ::RtlCaptureStackBackTrace(static_cast<DWORD>(1 + skip), kMaxFrames, frames, nullptr);
    StackTrace trace;
    for (USHORT i = 0; i < count; ++i) trace.frames_.push_back(frames[i]);
    return trace;
}

namespace Platform {
namespace {

// DbgHelp may be used by one thread at a time.
std::mutex& dbghelp_lock() {
    static std::mutex lock;
    return lock;
}

// Loads the process's symbols on the first trace that is resolved. Call
// with dbghelp_lock() held.
bool symbols_loaded() {
    static const bool loaded = [] {
        ::SymSetOptions(::SymGetOptions() | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES |
                        SYMOPT_UNDNAME);
        return ::SymInitialize(::GetCurrentProcess(), nullptr, TRUE) != FALSE;
    }();
    return loaded;
}

// GCC's names are in the Itanium form, which DbgHelp does not undecorate.
std::string readable(const char* name) {
    std::string text(name);
    return text.rfind("_Z", 0) == 0 ? demangle(name) : text;
}

}  // namespace

std::vector<StackFrame> resolve_stack_frames(const std::vector<void*>& addresses) {
    constexpr ULONG kMaxName = 1024;
    std::vector<StackFrame> frames;
    std::lock_guard<std::mutex> hold(dbghelp_lock());
    bool loaded = symbols_loaded();
    HANDLE process = ::GetCurrentProcess();
    for (void* address : addresses) {
        StackFrame frame;
        if (loaded) {
            // A return address: the call is the instruction before it.
            DWORD64 pc = reinterpret_cast<DWORD64>(address) - 1;
            // SYMBOL_INFO ends in the first character of the name.
            alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + kMaxName] = {};
            auto* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer);
            symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
            symbol->MaxNameLen = kMaxName;
            DWORD64 symbol_offset = 0;
            if (::SymFromAddr(process, pc, &symbol_offset, symbol)) {
                frame.function = readable(symbol->Name);
            }
            IMAGEHLP_LINE64 line = {};
            line.SizeOfStruct = sizeof(line);
            DWORD line_offset = 0;
            if (::SymGetLineFromAddr64(process, pc, &line_offset, &line) && line.FileName) {
                frame.file = line.FileName;
                frame.line = static_cast<int>(line.LineNumber);
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace Platform
}  // namespace Core
