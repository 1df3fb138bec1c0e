/*
 * Computes a file's hexadecimal digest by feeding optional leading data and then the file's
 * content to one hash object.
 */
#include "Core/FileTools/file_hash.hpp"

#include "Core/hashing.hpp"

namespace Core::FileTools {

std::string file_hash(const std::filesystem::path& filename, std::string_view algorithm,
                      std::optional<std::string_view> data, bool usedforsecurity) {
    hashing::HashSettings settings;
    settings.usedforsecurity = usedforsecurity;
    // The data goes in before the file; absent data has the same effect as empty data.
    auto hash = hashing::new_(algorithm, data.value_or(std::string_view()), settings);
    hashing::update_hash_with_file(*hash, filename);
    return hash->hexdigest();
}

}  // namespace Core::FileTools
