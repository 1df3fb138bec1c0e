/*
 * Leaves reading and writing the JSON to shared helpers, and stops an invalid archive kind at its
 * source: the constructor throws unless the text equals one of the two literal values.
 */
#include "zazodeverovev/impl/manifest.hpp"

#include "Core/error.hpp"
#include "Core/value.hpp"
#include "zazodeverovev/impl/utils.hpp"

namespace zazodeverovev::impl {

ArchiveKind::ArchiveKind(std::string text) : text_(std::move(text)) {
    if (text_ != literal_values[0] && text_ != literal_values[1]) {
        throw Core::ValueError(Core::repr(text_) + " is not a valid archive type");
    }
}

Manifest read_manifest_file(const std::filesystem::path& file) {
    return read_manifest_json<Manifest>(file);
}

void write_manifest_file(const std::filesystem::path& file, const Manifest& manifest) {
    write_text_file(file, to_json(manifest));
}

}  // namespace zazodeverovev::impl
