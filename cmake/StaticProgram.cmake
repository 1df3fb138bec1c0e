# Whether the toolchain links a working static position-independent program
# (glibc's -static-pie): VERUVIZAVER_STATIC_PIE. VERUVIZAVER_PACKED_RELOCATIONS
# holds the linker option that packs its relative relocations, where the
# linker has it (a smaller table for the start-up code to walk).
include_guard(GLOBAL)
include(CheckCXXSourceRuns)
include(CheckLinkerFlag)

if(NOT WIN32 AND NOT DEFINED VERUVIZAVER_STATIC_PIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  # Threads and C++ exceptions are what the program needs from the runtime.
  check_cxx_source_runs([[
    #include <stdexcept>
    #include <thread>
    int main() {
        int result = 1;
        std::thread([&] {
            try { throw std::runtime_error("x"); } catch (const std::exception&) { result = 0; }
        }).join();
        return result;
    }]] VERUVIZAVER_STATIC_PIE)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

set(VERUVIZAVER_PACKED_RELOCATIONS "")
if(VERUVIZAVER_STATIC_PIE)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VERUVIZAVER_HAS_PACKED_RELOCATIONS)
  if(VERUVIZAVER_HAS_PACKED_RELOCATIONS)
    set(VERUVIZAVER_PACKED_RELOCATIONS "-Wl,-z,pack-relative-relocs")
  endif()
endif()
