# Warnings for every target of the tree; the tree builds without any.
add_compile_options(-Wall -Wextra -Wpedantic)
