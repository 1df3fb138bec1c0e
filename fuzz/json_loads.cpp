// `Core/json` loads, and the compact document of the manifest reader: both
// read the same text to the same value, and a value read is written and
// read again to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Core/error.hpp"
#include "Core/json.hpp"
#include "Core/structuring/json_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Core::Value value;
    try {
        value = Core::json::loads(text);
    } catch (const Core::BaseError&) {
        // The document fails on the same texts.
        try {
            Core::structuring::JsonDocument document(text);
        } catch (const Core::BaseError&) {
            return 0;
        }
        std::abort();
    }
    const Core::structuring::JsonDocument document(text);
    if (Core::repr(document.root().value()) != Core::repr(value)) std::abort();
    for (const bool ascii : {false, true}) {
        if (Core::json::loads(Core::json::dumps(value, {.ensure_ascii = ascii})) != value)
            std::abort();
    }
    return 0;
}
