// The manifest reader: JSON text to a manifest record. A manifest that is
// read is written and read again to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Core/error.hpp"
#include "zazodeverovev/impl/manifest.hpp"
#include "zazodeverovev/impl/utils.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zazodeverovev::impl::Manifest;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Manifest manifest;
    try {
        manifest = zazodeverovev::impl::from_json<Manifest>(text);
        zazodeverovev::impl::total_size(manifest.binaries);
    } catch (const Core::BaseError&) {
        return 0;
    }
    if (zazodeverovev::impl::from_json<Manifest>(zazodeverovev::impl::to_json(manifest)) !=
        manifest)
        std::abort();
    return 0;
}
