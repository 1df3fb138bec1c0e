#pragma once
/// `dump_formatted_yaml`: the YAML text of data as configurations are shown.
///
///     dump_formatted_yaml(Mapping{{"a", "x"}});  // "a: 'x'"

#include <string>

#include "Core/Yaml/yaml_formatter.hpp"
#include "Core/value.hpp"

namespace Core::Yaml {

/// The text of `data` written by a `YamlFormatter` made from `settings`,
/// without trailing white space (the final line break included).
std::string dump_formatted_yaml(const Value& data, const YamlFormatterSettings& settings = {});

}  // namespace Core::Yaml
