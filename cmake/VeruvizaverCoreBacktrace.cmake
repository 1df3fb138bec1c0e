# Call traces of the framework read the program's line tables with GCC's
# libbacktrace, which ships beside the compiler's own libraries (Debian:
# libgcc-12-dev); for Windows it is built into the prefix of the static
# dependencies. Defines the target Core::backtrace for it; the build and the
# installed package both use this file.
if(WIN32 AND NOT TARGET Core::backtrace)
  find_library(_core_libbacktrace NAMES libbacktrace.a backtrace)
  find_path(_core_backtrace_include backtrace.h)
  if(NOT _core_libbacktrace OR NOT _core_backtrace_include)
    message(FATAL_ERROR "libbacktrace not found (scripts/windows/deps.sh builds it)")
  endif()
  add_library(Core::backtrace STATIC IMPORTED)
  set_target_properties(Core::backtrace PROPERTIES IMPORTED_LOCATION "${_core_libbacktrace}"
                        INTERFACE_INCLUDE_DIRECTORIES "${_core_backtrace_include}")
  unset(_core_libbacktrace CACHE)
  unset(_core_backtrace_include CACHE)
elseif(NOT TARGET Core::backtrace)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
                  OUTPUT_VARIABLE _core_libbacktrace OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_core_libbacktrace}" OR NOT EXISTS "${_core_libbacktrace}")
    message(FATAL_ERROR "libbacktrace.a not found beside ${CMAKE_CXX_COMPILER} (Debian: libgcc-12-dev)")
  endif()
  add_library(Core::backtrace STATIC IMPORTED)
  set_target_properties(Core::backtrace PROPERTIES IMPORTED_LOCATION "${_core_libbacktrace}")
  # Its header lies in GCC's private include directory, which other
  # compilers (clang for the fuzz targets) do not search and must not search
  # as a whole: a header of our own forwards to that one file.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    get_filename_component(_core_backtrace_dir "${_core_libbacktrace}" DIRECTORY)
    set(_core_backtrace_h "${_core_backtrace_dir}/include/backtrace.h")
    if(NOT EXISTS "${_core_backtrace_h}")
      message(FATAL_ERROR "backtrace.h not found beside ${_core_libbacktrace}")
    endif()
    set(_core_forward "${CMAKE_BINARY_DIR}/core-backtrace-include")
    file(WRITE "${_core_forward}/backtrace.h" "#include \"${_core_backtrace_h}\"\n")
    set_target_properties(Core::backtrace PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_core_forward}")
    unset(_core_backtrace_dir)
    unset(_core_backtrace_h)
    unset(_core_forward)
  endif()
  unset(_core_libbacktrace)
endif()
