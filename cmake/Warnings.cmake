# Warnings for every target of the tree (through veruvizaver_build_settings);
# the tree builds without any.
# Settings records are filled with designated initializers that leave the
# other fields at their defaults on purpose, which g++ 12 would warn about.
target_compile_options(veruvizaver_build_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# g++ 12 at -O3 reports -Wrestrict inside std::string's own copy routines, a
# known false positive of that compiler (fixed in later versions).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(veruvizaver_build_settings INTERFACE -Wno-restrict)
endif()
