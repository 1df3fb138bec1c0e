#pragma once
// The platform half of `StackTrace`: stack_trace_posix.cpp and
// stack_trace_win32.cpp each define `StackTrace::capture`,
// `resolve_stack_frames` and `running_program_tables`; line_tables.cpp reads
// the tables for both.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/stack_trace.hpp"

namespace Core::Platform {

/// The calls at the given return addresses (innermost first), innermost
/// first; a call whose code was inlined gives one frame for each inlined
/// function before the frame of the function that holds it. Never fails:
/// what cannot be found is left empty.
std::vector<StackFrame> resolve_stack_frames(const std::vector<void*>& addresses);

/// Where the running program's symbol and line tables are.
struct ProgramTables {
    /// The program file; empty lets the reader find the running program.
    std::string program;
    /// What the loader added to the addresses that the file gives.
    std::uintptr_t load_bias = 0;
    /// Names the function at an address the tables do not cover (code of
    /// other libraries); may be null.
    std::string (*symbol_of)(std::uintptr_t pc) = nullptr;
};

/// The tables of the running program as call traces read them; null when
/// they cannot be matched to the program's code (on Windows, a program file
/// that cannot be read).
const ProgramTables* running_program_tables();

/// A function of the program's symbol table: its readable name and the
/// address where it starts.
struct SymbolAt {
    std::string name;
    std::uintptr_t start = 0;
};

/// The function of the program file's symbol table that holds `address`;
/// absent when the file has no symbol table or none holds it. Reads the
/// tables that `frames_from_line_tables` reads, and as often (once).
std::optional<SymbolAt> symbol_from_program_tables(std::uintptr_t address,
                                                   const ProgramTables& tables);

/// `resolve_stack_frames` from the tables of the program file, which every
/// call of the process must describe alike (they are read once).
std::vector<StackFrame> frames_from_line_tables(const std::vector<void*>& addresses,
                                                const ProgramTables& tables);

/// Where the instruction at `address` (its own address, not a return
/// address) comes from by the line tables: innermost inlined call first, the
/// function that holds the code last (not `inlined`); empty when the tables
/// do not cover it. Functions are named as the line tables name them.
std::vector<StackFrame> frames_at(std::uintptr_t address, const ProgramTables& tables);

}  // namespace Core::Platform
