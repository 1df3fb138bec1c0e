#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>

#include "Core/Platform/demangle.hpp"
#include "Core/stack_trace.hpp"

namespace Core {

StackTrace StackTrace::capture(int skip) {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
    StackTrace trace;
    // Frame 0 is this function.
    for (int i = 1 + skip; i < count; ++i) trace.frames_.push_back(frames[i]);
    return trace;
}

std::string StackTrace::to_string() const {
    std::string out;
    // Outermost call first, as a trace reads from the start of the program.
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        Dl_info info{};
        std::string function = "??";
        std::string module = "??";
        char offset[32] = "";
        if (::dladdr(*it, &info) != 0) {
            if (info.dli_sname != nullptr) function = Platform::demangle(info.dli_sname);
            if (info.dli_fname != nullptr) module = info.dli_fname;
            if (info.dli_fbase != nullptr) {
                std::snprintf(offset, sizeof offset, "+0x%zx",
                              static_cast<size_t>(static_cast<char*>(*it) -
                                                  static_cast<char*>(info.dli_fbase)));
            }
        }
        out += "  at " + function + " (" + module + offset + ")\n";
    }
    return out;
}

}  // namespace Core
