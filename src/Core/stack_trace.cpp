#include "Core/stack_trace.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "Core/Inspect/qualified_name.hpp"
#include "Core/Platform/stack_frames.hpp"
#include "Core/TextTools/noun_forms.hpp"

namespace Core {
namespace {

// Start-up code of the loader, the C library and threads, when no `main`
// bounds the trace.
bool is_start_up_code(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kNames = {"_start",
                                                                "__libc_start_main",
                                                                "__libc_start_call_main",
                                                                "start_thread",
                                                                "clone",
                                                                "clone3",
                                                                "mainCRTStartup",
                                                                "WinMainCRTStartup",
                                                                "__tmainCRTStartup",
                                                                "BaseThreadInitThunk",
                                                                "RtlUserThreadStart",
                                                                "execute_native_thread_routine"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

bool is_standard_library(const StackFrame& frame, std::string_view name) {
    if (frame.file.find("/c++/") != std::string::npos ||
        frame.file.find("\\c++\\") != std::string::npos) {
        return true;
    }
    return name.starts_with("std::") || name.starts_with("__gnu_cxx::") ||
           name.starts_with("__cxxabiv1::");
}

// The components of a readable name, split at "::" outside template
// argument lists: "std::map<a::b, c>::at" gives "std", "map<a::b, c>", "at".
std::vector<std::string_view> name_parts(std::string_view name) {
    std::vector<std::string_view> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // An operator's symbols are not brackets; the operator ends the name.
        if (i == start && name.substr(i).starts_with("operator")) break;
        char c = name[i];
        if (c == '<' || c == '(') ++depth;
        if ((c == '>' || c == ')') && depth > 0) --depth;
        if (depth == 0 && name.substr(i).starts_with("::")) {
            parts.push_back(name.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    parts.push_back(name.substr(start));
    return parts;
}

std::string_view without_template_arguments(std::string_view part) {
    return part.starts_with("operator") ? part : part.substr(0, part.find('<'));
}

// The last component of a readable name without its template arguments:
// "std::function<...>::operator()" gives "operator()".
std::string_view own_name(std::string_view name) {
    return without_template_arguments(name_parts(name).back());
}

// "ns::A<T>::A": a constructor, named after its class.
bool is_constructor(std::string_view name) {
    std::vector<std::string_view> parts = name_parts(name);
    return parts.size() >= 2 && without_template_arguments(parts.back()) ==
                                    without_template_arguments(parts[parts.size() - 2]);
}

// The standard library's machinery for calling a callable: std::function,
// std::invoke, std::bind, std::apply, std::visit and thread start.
bool is_call_plumbing(std::string_view name) {
    static constexpr std::array<std::string_view, 16> kNames = {
        "operator()", "_M_invoke",      "__invoke_impl", "__invoke_r", "__invoke", "invoke",
        "invoke_r",   "_M_call",        "__call",        "_M_run",     "apply",    "__apply_impl",
        "__do_visit", "__visit_invoke", "visit",         "_M_invoker"};
    return std::find(kNames.begin(), kNames.end(), own_name(name)) != kNames.end();
}

// The function that defines the lambda whose type a name mentions
// ("ns::f()::{lambda()#1}" in a template argument list), or empty.
std::string lambda_definer(std::string_view name) {
    size_t marker = name.find("::{lambda(");
    if (marker == std::string_view::npos) marker = name.find("::<lambda(");
    if (marker == std::string_view::npos) return {};
    size_t begin = marker;
    int depth = 0;
    for (; begin > 0; --begin) {
        char c = name[begin - 1];
        if (c == ')' || c == '>' || c == ']' || c == '}') ++depth;
        if (c == '(' || c == '<' || c == '[' || c == '{') {
            if (depth == 0) break;
            --depth;
        }
        if (depth == 0 && (c == ' ' || c == ',')) break;
    }
    return Inspect::readable_function_name(name.substr(begin, marker - begin));
}

// The name of frame i. Debug information names an inlined lambda only
// "operator()"; the function that defines it is found in the names of the
// calls it was inlined into (a template argument such as
// "std::_Function_handler<void (), ns::f()::{lambda()#1}>"), else it is the
// function the lambda's code was inlined into.
std::string frame_name(const std::vector<StackFrame>& frames, size_t i) {
    const StackFrame& frame = frames[i];
    if (frame.function != "operator()" || !frame.inlined ||
        is_standard_library(frame, frame.function)) {
        return Inspect::readable_function_name(frame.function);
    }
    size_t outer = i;
    while (frames[outer].inlined && outer + 1 < frames.size()) {
        ++outer;
        std::string definer = lambda_definer(frames[outer].function);
        if (!definer.empty()) return "lambda in " + definer;
    }
    std::string caller = Inspect::readable_function_name(frames[outer].function);
    if (outer == i || caller.empty() || is_standard_library(frames[outer], caller)) return "lambda";
    return caller.starts_with("lambda") ? caller : "lambda in " + caller;
}

std::string frame_line(const std::string& name, const StackFrame& frame) {
    std::string_view file = frame.file;
    while (file.starts_with("./")) file.remove_prefix(2);
    std::string line = "  at " + name;
    if (file.empty()) return line + "\n";
    line += " (";
    line += file;
    if (frame.line > 0) line += ":" + std::to_string(frame.line);
    return line + ")\n";
}

// How many of the innermost frames make the failure itself: its type's
// constructors (inherited ones are named after the class that declares
// them: "ns::KeyError::BaseError") and the base class constructors they
// call, up to the outermost frame of the failure's own type. Every failure
// type inherits the constructors of the failure base `BaseError`, so a chain
// of inherited constructors shows as "A::BaseError", "B::BaseError", ...
size_t failure_construction_frames(const std::vector<std::string>& names,
                                   std::string_view failure_type) {
    if (failure_type.empty()) return 0;
    std::string own_members = Inspect::readable_function_name(failure_type) + "::";
    size_t count = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        bool own = names[i].starts_with(own_members);
        if (!own && !is_constructor(names[i]) && own_name(names[i]) != "BaseError") break;
        if (own) count = i + 1;
    }
    return count;
}

enum class Kind { program, framework, standard_library };

struct ShownFrame {
    Kind kind;
    std::string line;
};

bool is_framework(std::string_view name) {
    return name.starts_with("Core::") || name.starts_with("lambda in Core::");
}

std::string folded_line(size_t count, std::string_view of_what) {
    return "  ... " + std::to_string(count) + " " +
           TextTools::noun_count_form(static_cast<int64_t>(count), "frame") + " of " +
           std::string(of_what) + "\n";
}

}  // namespace

std::string StackTrace::to_string(std::string_view failure_type) const {
    return format_stack_frames(Platform::resolve_stack_frames(frames_), failure_type);
}

std::string format_stack_frames(const std::vector<StackFrame>& innermost_first,
                                std::string_view failure_type) {
    // Names first, innermost first, as a lambda's name looks outward.
    std::vector<std::string> names;
    names.reserve(innermost_first.size());
    for (size_t i = 0; i < innermost_first.size(); ++i) {
        names.push_back(innermost_first[i].function.empty() ? std::string()
                                                            : frame_name(innermost_first, i));
    }
    size_t innermost = failure_construction_frames(names, failure_type);
    // Everything outside the outermost `main` is start-up code.
    size_t outermost = innermost_first.size();
    for (size_t i = innermost_first.size(); i-- > innermost;) {
        if (names[i] == "main") {
            outermost = i + 1;
            break;
        }
    }
    // Outside the program's code: start-up code, and, where the trace has
    // line tables, the frames without a source file that lie between it and
    // the program (a C runtime's own functions whose symbols say little,
    // such as mingw-w64's __tmainCRTStartup, whose `main` jumps to the
    // program's). A program without line tables keeps its frames.
    bool has_files = false;
    for (size_t i = innermost; i < outermost; ++i) {
        has_files = has_files || (!innermost_first[i].file.empty() && !is_start_up_code(names[i]));
    }
    for (bool start_up = false; outermost > innermost; --outermost) {
        const size_t i = outermost - 1;
        if (is_start_up_code(names[i])) {
            start_up = true;
        } else if (!names[i].empty() &&
                   (!start_up || !has_files || !innermost_first[i].file.empty())) {
            break;  // frames without a name are shown nowhere
        }
    }
    std::vector<ShownFrame> shown;
    for (size_t i = outermost; i-- > innermost;) {
        const StackFrame& frame = innermost_first[i];
        const std::string& name = names[i];
        if (name.empty() || is_start_up_code(name)) continue;
        if (is_standard_library(frame, name)) {
            if (!is_call_plumbing(name)) shown.push_back({Kind::standard_library, {}});
        } else {
            shown.push_back(
                {is_framework(name) ? Kind::framework : Kind::program, frame_line(name, frame)});
        }
    }
    // Runs of the standard library fold into one line; so do runs of the
    // framework's layers that pass a call on to the program's code.
    size_t last_program = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].kind == Kind::program) last_program = i + 1;
    }
    std::string out;
    for (size_t begin = 0, end = 0; begin < shown.size(); begin = end) {
        Kind kind = shown[begin].kind;
        for (end = begin; end < shown.size() && shown[end].kind == kind;) ++end;
        size_t count = end - begin;
        if (kind == Kind::standard_library) {
            out += folded_line(count, "the standard library");
        } else if (kind == Kind::framework && count >= 2 && end < last_program) {
            out += folded_line(count, "Core");
        } else {
            for (size_t i = begin; i < end; ++i) out += shown[i].line;
        }
    }
    return out;
}

}  // namespace Core
