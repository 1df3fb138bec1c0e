# Collects the sources of a tree of modules. Files ending in _win32.cpp are
# built only for Windows, files ending in _posix.cpp only elsewhere, so the
# platform layer picks its implementation by file name.
function(veruvizaver_collect_sources out_var)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND all ${found})
  endforeach()
  if(WIN32)
    list(FILTER all EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER all EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  list(SORT all)
  set(${out_var} ${all} PARENT_SCOPE)
endfunction()
