// POSIX paths are byte strings, UTF-8 by this program's convention: the text
// is the path.
#include "Core/Platform/path_text.hpp"

namespace Core::Platform {

std::string path_text(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path path_from_text(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

PathValue path_value(const std::filesystem::path& path) {
    return PathValue{path_text(path), PathFlavour::Posix};
}

}  // namespace Core::Platform
