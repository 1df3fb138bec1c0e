/*
 * Takes the root from the resources module instead of working it out here.
 */
#include "zazodeverovev/root_path.hpp"

#include "Core/resources.hpp"

namespace zazodeverovev {

std::filesystem::path get_root_path() { return Core::resources::get_program_dir(); }

}  // namespace zazodeverovev
