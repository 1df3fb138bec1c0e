/*
 * Converts text values to `RelPath` and back; values that are not text are refused before the
 * `RelPath` constructor sees them.
 */
#include "Core/structuring/rel_path.hpp"

#include "Core/class_name.hpp"
#include "Core/error.hpp"

namespace Core::structuring {

FileTools::RelPath structure_rel_path(const Value& value) {
    if (!value.is_text()) {
        throw TypeError("expected str, got " + class_name(value));
    }
    return FileTools::RelPath(value.as_text());
}

std::string unstructure_rel_path(const FileTools::RelPath& path) { return path.str(); }

}  // namespace Core::structuring
