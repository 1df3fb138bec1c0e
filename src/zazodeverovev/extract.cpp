/*
 * Finds the shipped manifest under the resource root, reads from it which archive to unpack and
 * how, and passes both to extract_archive. The manifest must come first, because the archive's
 * file name and type are known only from it.
 */
#include "zazodeverovev/extract.hpp"

#include "Core/Platform/path_text.hpp"
#include "Core/resources.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "zazodeverovev/impl/archive.hpp"
#include "zazodeverovev/impl/logging.hpp"
#include "zazodeverovev/impl/manifest.hpp"
#include "zazodeverovev/impl/names.hpp"

namespace zazodeverovev {

void extract(const std::filesystem::path& dest_dir) {
    using namespace impl;
    const auto log = get_logger("extract");
    const std::filesystem::path bin_dir =
        Core::resources::get_resource_path(BIN_DIR_NAME) /
        std::filesystem::path(std::string(TESSEL_BINARIES_SUBDIR_NAME));
    _info("Extracting Tessel binaries to " + Core::Platform::path_text(dest_dir) + "...");
    ExtractResult result;
    {
        // Ends with this block, so the closing message is back at the indent of the opening one.
        auto nested = Halvern::detail::vyr::echo_indent.scope();
        const std::filesystem::path manifest_file = bin_dir / "manifest.json";
        log.debug("Reading manifest file %s", manifest_file);
        const Manifest manifest = read_manifest_file(manifest_file);
        const std::filesystem::path archive_file = bin_dir / manifest.archive_file;
        log.info("Extracting %s files from %s to %s", manifest.binaries.size(), archive_file,
                 dest_dir);
        result = extract_archive(archive_file, manifest.archive_type, dest_dir, manifest);
    }
    // Only a present count of 0 means nothing was unpacked. A count of 3, or no count as from a 7z
    // archive, reports a fresh extraction.
    _info(result && *result == 0 ? "Binaries already extracted."
                                 : "Binaries extracted successfully.");
}

}  // namespace zazodeverovev
