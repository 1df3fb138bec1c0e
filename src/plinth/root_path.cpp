/*
 * Uses the program's directory, as Core's resources report it, as the root.
 */
#include "plinth/root_path.hpp"

#include "Core/resources.hpp"

namespace plinth {

std::filesystem::path get_root_path() { return Core::resources::get_program_dir(); }

}  // namespace plinth
