# Warnings for every target of the tree; the tree builds without any.
# Settings records are filled with designated initializers that leave the
# other fields at their defaults on purpose, which g++ 12 would warn about.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# g++ 12 at -O3 reports -Wrestrict inside std::string's own copy routines, a
# known false positive of that compiler (fixed in later versions).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
