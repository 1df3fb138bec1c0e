/*
 * Takes the installer's root from the same call as the main package.
 */
#include "zazodeverovev_installer/root_path.hpp"

#include "Core/resources.hpp"

namespace zazodeverovev_installer {

std::filesystem::path get_root_path() { return Core::resources::get_program_dir(); }

}  // namespace zazodeverovev_installer
