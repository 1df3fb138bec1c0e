// The YAML reader: any text is read or refused with YamlError, within the
// reader's limits; a document read is written by the YAML writer and read
// back to the same data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Core/Yaml/dump_formatted_yaml.hpp"
#include "Core/Yaml/yaml_reader.hpp"
#include "Core/value.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<Core::Value> value;
    try {
        value = Core::Yaml::load_yaml(text);
    } catch (const Core::Yaml::YamlError&) {
        return 0;
    }
    if (!value) return 0;
    const std::string written = Core::Yaml::dump_formatted_yaml(*value);
    // Aliases are written as copies, so the text may outgrow the size limit.
    const auto again = Core::Yaml::load_yaml(written, {.max_text_size = written.size() + 1});
    if (!again || Core::repr(*again) != Core::repr(*value)) std::abort();
    return 0;
}
