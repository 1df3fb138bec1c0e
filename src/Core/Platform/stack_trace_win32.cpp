// Call traces on Windows: return addresses from RtlCaptureStackBackTrace,
// functions, files and lines from the program file's own symbol and DWARF
// line tables (the system's DbgHelp reads only its own debug format).
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>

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

/// The running program's file, by a name the C runtime can open (its short
/// form, which has no characters outside the ANSI code page); empty when
/// there is none.
std::string program_file() {
    wchar_t path[32768];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, std::size(path));
    if (length == 0 || length >= std::size(path)) return {};
    wchar_t short_path[32768];
    const DWORD short_length = ::GetShortPathNameW(path, short_path, std::size(short_path));
    const wchar_t* name =
        short_length > 0 && short_length < std::size(short_path) ? short_path : path;
    char narrow[32768];
    BOOL lossy = FALSE;
    const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, narrow,
                                           sizeof narrow, nullptr, &lossy);
    return size > 0 && !lossy ? std::string(narrow) : std::string();
}

/// The base address that the program file asks for; the loader may place
/// it elsewhere (address space layout randomisation). Zero when the file
/// cannot be read.
std::uintptr_t preferred_image_base(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    IMAGE_DOS_HEADER dos{};
    if (!in.read(reinterpret_cast<char*>(&dos), sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) {
        return 0;
    }
    IMAGE_NT_HEADERS64 nt{};
    in.seekg(dos.e_lfanew);
    if (!in.read(reinterpret_cast<char*>(&nt), sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        return 0;
    }
    return static_cast<std::uintptr_t>(nt.OptionalHeader.ImageBase);
}

ProgramTables program_tables() {
    ProgramTables tables;
    tables.program = program_file();
    const std::uintptr_t preferred = preferred_image_base(tables.program);
    const auto loaded = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
    if (preferred == 0) {
        tables.program.clear();  // addresses could not be matched to the file
    } else {
        tables.load_bias = loaded - preferred;
    }
    return tables;
}

}  // namespace

const ProgramTables* running_program_tables() {
    static const ProgramTables tables = program_tables();
    return tables.program.empty() ? nullptr : &tables;
}

std::vector<StackFrame> resolve_stack_frames(const std::vector<void*>& addresses) {
    const ProgramTables* tables = running_program_tables();
    if (tables == nullptr) return std::vector<StackFrame>(addresses.size());
    return frames_from_line_tables(addresses, *tables);
}

}  // namespace Platform
}  // namespace Core
