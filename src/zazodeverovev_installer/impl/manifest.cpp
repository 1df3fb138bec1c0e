#include "zazodeverovev_installer/impl/manifest.hpp"

#include "zazodeverovev/impl/utils.hpp"

namespace zazodeverovev_installer::impl {

Manifest read_manifest_file(const std::filesystem::path& file) {
    return zazodeverovev::impl::from_json<Manifest>(zazodeverovev::impl::read_text_file(file));
}

void write_manifest_file(const std::filesystem::path& file, const Manifest& manifest) {
    zazodeverovev::impl::write_text_file(file, zazodeverovev::impl::to_json(manifest));
}

}  // namespace zazodeverovev_installer::impl
