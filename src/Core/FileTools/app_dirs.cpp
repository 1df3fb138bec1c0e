/*
 * Derives the default application name from the running executable's file name, without its
 * extension.
 */
#include "Core/FileTools/app_dirs.hpp"

#include "Core/resources.hpp"

namespace Core::FileTools {

std::string default_app_name() { return resources::detail::running_executable().stem().string(); }

}  // namespace Core::FileTools
