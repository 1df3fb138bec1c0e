// The YAML reader: any text is read or refused with YamlError, within the
// reader's limits; a document read is written by the YAML writer and read
// back to the same data, exact decimals coming back as their text (the
// writer writes them as text).
#include "Core/Yaml/yaml_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Yaml/dump_formatted_yaml.hpp"
#include "Core/value.hpp"

namespace {

/// `v` as the writer's reader sees it again: decimals as text. Empty when
/// two keys of one mapping become the same text, which the writer cannot
/// keep apart.
std::optional<Core::Value> as_written(const Core::Value& v) {
    if (v.is_decimal()) return Core::Value(v.as_decimal().text);
    if (v.is_sequence()) {
        std::vector<Core::Value> items;
        for (const Core::Value& item : v.as_sequence()) {
            auto written = as_written(item);
            if (!written) return std::nullopt;
            items.push_back(std::move(*written));
        }
        return Core::Value(Core::Sequence(std::move(items), v.as_sequence().sequence_kind()));
    }
    if (v.is_mapping()) {
        Core::Mapping m;
        for (const auto& [key, value] : v.as_mapping()) {
            auto k = as_written(key);
            auto written = as_written(value);
            if (!k || !written || m.contains(*k)) return std::nullopt;
            m.set(std::move(*k), std::move(*written));
        }
        return Core::Value(std::move(m));
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<Core::Value> value;
    try {
        value = Core::Yaml::load_yaml(text);
    } catch (const Core::Yaml::YamlError&) {
        return 0;
    }
    if (!value) return 0;
    const auto expected = as_written(*value);
    if (!expected) return 0;
    const std::string written = Core::Yaml::dump_formatted_yaml(*value);
    // Aliases are written as copies, so the text may outgrow the size limit.
    const auto again = Core::Yaml::load_yaml(written, {.max_text_size = written.size() + 1});
    if (!again || Core::repr(*again) != Core::repr(*expected)) std::abort();
    return 0;
}
