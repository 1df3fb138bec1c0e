# Call traces of the framework read the program's line tables with GCC's
# libbacktrace, which ships beside the compiler's own libraries (Debian:
# libgcc-12-dev). Defines the target Core::backtrace for it; the build and
# the installed package both use this file.
if(NOT WIN32 AND NOT TARGET Core::backtrace)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
                  OUTPUT_VARIABLE _core_libbacktrace OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_core_libbacktrace}" OR NOT EXISTS "${_core_libbacktrace}")
    message(FATAL_ERROR "libbacktrace.a not found beside ${CMAKE_CXX_COMPILER} (Debian: libgcc-12-dev)")
  endif()
  add_library(Core::backtrace STATIC IMPORTED)
  set_target_properties(Core::backtrace PROPERTIES IMPORTED_LOCATION "${_core_libbacktrace}")
  unset(_core_libbacktrace)
endif()
