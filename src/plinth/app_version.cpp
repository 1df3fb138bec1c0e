/*
 * Builds the display text of a version, leaving out an empty patch label.
 */
#include "plinth/app_version.hpp"

namespace plinth {

std::string AppVersion::full() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor);
    if (patch && !patch->empty()) text += " " + *patch;
    return text;
}

}  // namespace plinth
