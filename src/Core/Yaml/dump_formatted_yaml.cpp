/*
 * Formats data as YAML and cuts trailing white space; text of nothing but white space becomes
 * empty instead of failing.
 */
#include "Core/Yaml/dump_formatted_yaml.hpp"

namespace Core::Yaml {

std::string dump_formatted_yaml(const Value& data, const YamlFormatterSettings& settings) {
    std::string text =
        yaml_formatter(settings.indent, settings.quote_keys, settings.quote_values).dumps(data);
    size_t end = text.find_last_not_of(" \t\r\n\f\v");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace Core::Yaml
