# Warnings for every target of the tree; the tree builds without any.
# Settings records are filled with designated initializers that leave the
# other fields at their defaults on purpose, which g++ 12 would warn about.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
