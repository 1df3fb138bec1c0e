#pragma once
/// Data as indented text, names from paths, and selection of items by
/// include and exclude lists.
///
///     dump_yaml(Core::Mapping{{"a", 1}}, "    ");      // "    a: 1"
///     get_name_from_path("https://host/group/tool");  // "tool"
///     is_item_selected({}, {"b"}, "a");               // true

#include <string>
#include <string_view>
#include <vector>

#include "Core/value.hpp"

namespace Halvern::detail::vyr {

/// The data as plain data (records as mappings, paths, dates and times as
/// text, tuples and sets as lists) written as YAML with the writer's
/// default settings, without trailing white space, `indent` before every
/// line that holds more than white space.
std::string dump_yaml(const Core::Value& dct, std::string_view indent = "");

/// The JSON text of the data (4 spaces of indentation, non-ASCII characters
/// as they are), `indent` before every line that holds more than white
/// space.
std::string dump_json(const Core::Value& dct, std::string_view indent = "");

/// What follows the last "/", "\" or ":" of the text. A text without any
/// fails with ValueError "Cannot detect project name from {url_or_path}".
std::string get_name_from_path(std::string_view url_or_path);

/// Whether `name` is selected: a name in `include` is, else one in
/// `exclude` is not, else every name is when `include` is empty.
bool is_item_selected(const std::vector<std::string>& include,
                      const std::vector<std::string>& exclude, std::string_view name);

}  // namespace Halvern::detail::vyr
