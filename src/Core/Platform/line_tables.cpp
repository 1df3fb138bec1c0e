// Functions, files and lines of call addresses from the program file's own
// symbol and line tables, read by GCC's libbacktrace (ELF on POSIX systems,
// PE/COFF on Windows, DWARF line tables on both).
#include <backtrace.h>

#include <string>
#include <string_view>

#include "Core/Platform/demangle.hpp"
#include "Core/Platform/stack_frames.hpp"

namespace Core::Platform {

namespace {

// A program without debug information, or one whose file cannot be read,
// still has names from elsewhere: the failure is not worth a word.
void ignore_error(void*, const char*, int) {}

std::string readable(const char* name) {
    if (name == nullptr) return {};
    std::string_view text(name);
    return text.starts_with("_Z") ? demangle(name) : std::string(text);
}

// A source file's name as the line tables give it, without the "./" that
// stands for the directory the compiler ran in when that was written ".".
std::string source_file(const char* file) {
    if (file == nullptr) return {};
    std::string_view name(file);
    while (name.starts_with("./")) name.remove_prefix(2);
    return std::string(name);
}

int add_location(void* data, uintptr_t, const char* file, int line, const char* function) {
    auto& frames = *static_cast<std::vector<StackFrame>*>(data);
    if (function == nullptr && file == nullptr) return 0;
    frames.push_back(StackFrame{
        .function = readable(function), .file = source_file(file), .line = line, .inlined = true});
    return 0;
}

void set_symbol_start(void* data, uintptr_t, const char* symbol, uintptr_t start, uintptr_t) {
    if (symbol != nullptr)
        *static_cast<SymbolAt*>(data) = {.name = readable(symbol), .start = start};
}

// Reading the tables is left to the first call that needs them; the state is
// kept for the rest of the process, as libbacktrace cannot release it.
backtrace_state* program_state(const ProgramTables& tables) {
    static backtrace_state* const state =
        ::backtrace_create_state(tables.program.empty() ? nullptr : tables.program.c_str(),
                                 /*threaded=*/1, ignore_error, nullptr);
    return state;
}

}  // namespace

std::optional<SymbolAt> symbol_from_program_tables(std::uintptr_t address,
                                                   const ProgramTables& tables) {
    backtrace_state* const state = program_state(tables);
    if (state == nullptr) return std::nullopt;
    SymbolAt symbol;
    ::backtrace_syminfo(state, address - tables.load_bias, set_symbol_start, ignore_error, &symbol);
    if (symbol.name.empty()) return std::nullopt;
    symbol.start += tables.load_bias;
    return symbol;
}

std::vector<StackFrame> frames_from_line_tables(const std::vector<void*>& addresses,
                                                const ProgramTables& tables) {
    backtrace_state* const state = program_state(tables);
    std::vector<StackFrame> frames;
    for (void* address : addresses) {
        // A return address: the call is the instruction before it.
        const uintptr_t pc = reinterpret_cast<uintptr_t>(address) - 1;
        const uintptr_t in_file = pc - tables.load_bias;
        const size_t first = frames.size();
        SymbolAt found;
        if (state != nullptr) {
            ::backtrace_pcinfo(state, in_file, add_location, ignore_error, &frames);
            ::backtrace_syminfo(state, in_file, set_symbol_start, ignore_error, &found);
        }
        std::string symbol = std::move(found.name);
        if (symbol.empty() && tables.symbol_of != nullptr) symbol = tables.symbol_of(pc);
        if (frames.size() == first) frames.push_back(StackFrame{});
        // The last location is the function that holds the code; the symbol
        // table names it in full where the line tables may not.
        StackFrame& holder = frames.back();
        holder.inlined = false;
        if (!symbol.empty()) holder.function = std::move(symbol);
    }
    return frames;
}

std::vector<StackFrame> frames_at(std::uintptr_t address, const ProgramTables& tables) {
    backtrace_state* const state = program_state(tables);
    std::vector<StackFrame> frames;
    if (state == nullptr) return frames;
    ::backtrace_pcinfo(state, address - tables.load_bias, add_location, ignore_error, &frames);
    if (!frames.empty()) frames.back().inlined = false;
    return frames;
}

}  // namespace Core::Platform
