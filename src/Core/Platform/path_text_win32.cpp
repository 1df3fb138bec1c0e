// Windows paths are UTF-16; the conversions never fail (invalid sequences
// become U+FFFD), where the C++ library's narrow forms go through the ANSI
// code page and lose what it cannot hold.
#include "Core/Platform/path_text.hpp"
#include "Core/Platform/wide_text.hpp"

namespace Core::Platform {

std::string path_text(const std::filesystem::path& path) { return to_utf8(path.native()); }

std::filesystem::path path_from_text(std::string_view text) {
    return std::filesystem::path(to_wide(text));
}

PathValue path_value(const std::filesystem::path& path) {
    return PathValue{path_text(path), PathFlavour::Windows};
}

}  // namespace Core::Platform
