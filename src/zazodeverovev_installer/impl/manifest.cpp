/*
 * Reads and writes the installer manifest by handing the type to the shared JSON and text-file
 * helpers, so no format rules live here.
 */
#include "zazodeverovev_installer/impl/manifest.hpp"

#include "zazodeverovev/impl/utils.hpp"

namespace zazodeverovev_installer::impl {

Manifest read_manifest_file(const std::filesystem::path& file) {
    return zazodeverovev::impl::read_manifest_json<Manifest>(file);
}

void write_manifest_file(const std::filesystem::path& file, const Manifest& manifest) {
    zazodeverovev::impl::write_text_file(file, zazodeverovev::impl::to_json(manifest));
}

}  // namespace zazodeverovev_installer::impl
