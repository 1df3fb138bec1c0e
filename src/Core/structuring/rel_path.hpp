#pragma once
/// Conversions between relative paths and their text in plain data.

#include <string>

#include "Core/FileTools/rel_path.hpp"
#include "Core/value.hpp"

namespace Core::structuring {

/// The `RelPath` (of the running system's flavour) made from a text; fails
/// with TypeError for a value that is not text and with ValueError for an
/// absolute path.
FileTools::RelPath structure_rel_path(const Value& value);

/// The text form of `path`, segments joined by "/".
std::string unstructure_rel_path(const FileTools::RelPath& path);

}  // namespace Core::structuring
