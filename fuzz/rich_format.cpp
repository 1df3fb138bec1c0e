// The markup renderer: markup text rendered with and without colours, with
// highlighting and at a narrow width.
#include "Core/TextTools/rich_format.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Core/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the settings, the rest is the markup.
    const std::uint8_t choice = data[0];
    const std::string_view markup(reinterpret_cast<const char*>(data) + 1, size - 1);
    Core::TextTools::RichFormatOptions options;
    options.highlight = choice & 1;
    options.no_color = (choice & 2) != 0;
    if (choice & 4) options.width = choice >> 3;
    options.tab_size = (choice >> 5) + 1;
    try {
        Core::TextTools::rich_format(markup, options);
        Core::TextTools::rich_format(Core::Value(markup), options);
    } catch (const Core::BaseError&) {
    }
    return 0;
}
