#pragma once
/// Path parameter types: each gives the path as typed to the callback and
/// fails with a usage failure when the path violates the type or is empty.
///
/// | type           | must exist | files | directories |
/// | FILE           | no         | yes   | no          |
/// | DIR            | no         | no    | yes         |
/// | EXISTING_FILE  | yes        | yes   | no          |
/// | EXISTING_DIR   | yes        | no    | yes         |
/// | EXISTING_PATH  | yes        | yes   | yes         |

#include <string>

#include "Core/CmdLine/toolkit/types.hpp"

namespace Core::CmdLine {

extern const toolkit::ParamTypePtr FILE;
extern const toolkit::ParamTypePtr DIR;
extern const toolkit::ParamTypePtr EXISTING_FILE;
extern const toolkit::ParamTypePtr EXISTING_DIR;
extern const toolkit::ParamTypePtr EXISTING_PATH;

/// A path type with its own placeholder and checks; with all checks off it
/// accepts any path.
toolkit::ParamTypePtr path_type(std::string metavar, bool exists = false, bool file_okay = true,
                                bool dir_okay = true);

}  // namespace Core::CmdLine
