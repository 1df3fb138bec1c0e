#include "Core/Inspect/src_info.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "Core/Inspect/function_symbol.hpp"
#include "Core/Inspect/qualified_name.hpp"
#include "Core/Platform/demangle.hpp"
#include "Core/Platform/stack_frames.hpp"
#include "Core/stack_trace.hpp"

namespace Core::Inspect {
namespace {

SrcInfo from_name(const QualifiedName& name) {
    SrcInfo info;
    info.func_name = name.name;
    if (!name.scope.empty()) info.module_name = name.scope;
    return info;
}

// Whether two names of a source file name the same file: equal, or one the
// other with directories in front ("src/a.cpp" and "/build/src/a.cpp"),
// whichever separators they use.
bool same_source_file(std::string_view a, std::string_view b) {
    std::string x(a), y(b);
    std::replace(x.begin(), x.end(), '\\', '/');
    std::replace(y.begin(), y.end(), '\\', '/');
    if (x.size() < y.size()) std::swap(x, y);
    return !y.empty() && x.ends_with(y) &&
           (x.size() == y.size() || x[x.size() - y.size() - 1] == '/');
}

// The file and line of the first instruction of the function that starts at
// `start`, by the program's line tables.
std::optional<StackFrame> function_start(std::uintptr_t start) {
    const Platform::ProgramTables* tables = Platform::running_program_tables();
    if (tables == nullptr) return std::nullopt;
    std::vector<StackFrame> frames = Platform::frames_at(start, *tables);
    if (frames.empty() || frames.back().file.empty() || frames.back().line <= 0)
        return std::nullopt;
    return std::move(frames.back());
}

// The first line of the definition of the function that is on the current
// thread's stack at `where`: the call at `where` is found among the calls of
// the stack, and the start of the function that holds it among the symbols.
// Absent when the tables do not know the call or when its code was inlined
// into another function (whose start is not the definition's).
std::optional<int64_t> definition_line(const std::source_location& where) {
    const Platform::ProgramTables* tables = Platform::running_program_tables();
    if (tables == nullptr || where.line() == 0) return std::nullopt;
    const StackTrace stack = StackTrace::capture();
    for (void* return_address : stack.return_addresses()) {
        const auto pc = reinterpret_cast<std::uintptr_t>(return_address) - 1;
        for (const StackFrame& frame : Platform::frames_at(pc, *tables)) {
            if (frame.line != static_cast<int>(where.line()) ||
                !same_source_file(frame.file, where.file_name()))
                continue;
            if (frame.inlined) return std::nullopt;
            auto symbol = Platform::symbol_from_program_tables(pc, *tables);
            if (!symbol) return std::nullopt;
            auto start = function_start(symbol->start);
            if (!start || !same_source_file(start->file, frame.file)) return std::nullopt;
            return start->line;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string SrcInfo::str() const {
    std::string out;
    if (module_name && !module_name->empty()) out += *module_name + ".";
    out += func_name;
    if (filename && !filename->empty()) {
        out += " (" + *filename;
        if (line_no && *line_no != 0) out += ":" + std::to_string(*line_no);
        out += ")";
    }
    return out;
}

std::string to_string(const SrcInfo& info) { return info.str(); }

SrcInfo call_src_info(bool at_func_def, std::source_location where) {
    SrcInfo info = from_name(split_function_name(where.function_name()));
    if (*where.file_name() != '\0') info.filename = where.file_name();
    if (at_func_def) {
        info.line_no = definition_line(where);
    } else if (where.line() != 0) {
        info.line_no = where.line();
    }
    return info;
}

namespace detail {

SrcInfo function_address_src_info(const void* address) {
    SrcInfo info;
    if (auto symbol = function_symbol(address)) {
        info = from_name(split_function_name(*symbol));
    } else {
        // Without a symbol the function can only be told by its address.
        char text[32];
        std::snprintf(text, sizeof text, "<function at %p>", address);
        info.func_name = text;
    }
    if (auto start = function_start(reinterpret_cast<std::uintptr_t>(address))) {
        info.filename = std::move(start->file);
        info.line_no = start->line;
    }
    return info;
}

SrcInfo callable_type_src_info(const std::type_info& type) {
    return from_name(split_type_name(Platform::demangle(type.name())));
}

}  // namespace detail

}  // namespace Core::Inspect
