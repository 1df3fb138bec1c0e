/*
 * Prepares data for display and answers small questions about names. The YAML path first rebuilds
 * the value recursively out of mappings, sequences, text and scalars, then writes and indents it;
 * the JSON path gives the value straight to its writer, so the conversions and the depth limit
 * here do not apply to it. The name and selection helpers stand alone and share no state.
 */
#include "Halvern/detail/vyr/data_text.hpp"

#include <algorithm>

#include "Core/TextTools/indent.hpp"
#include "Core/Yaml/dump_formatted_yaml.hpp"
#include "Core/error.hpp"
#include "Core/json.hpp"

namespace Halvern::detail::vyr {

namespace {

// Deeper data is refused rather than walked until the stack runs out.
constexpr int MAX_PLAIN_DATA_DEPTH = 256;

// What a converter of objects to JSON data gives: mappings, lists and
// scalars; values it does not know stay as they are for the writer to judge.
Core::Value to_plain_data(const Core::Value& value, int depth) {
    // The top value has depth 0 and each container adds 1, so a value 256 levels down is accepted
    // and one at 257 throws.
    if (depth > MAX_PLAIN_DATA_DEPTH) throw Core::ValueError("Data nested too deeply to dump");
    switch (value.kind()) {
        case Core::ValueKind::Path:
            return value.as_path().text;
        case Core::ValueKind::Date:
        case Core::ValueKind::Time:
            return Core::to_string(value);
        case Core::ValueKind::DateTime: {
            std::string text = Core::to_string(value);
            // Only the first blank changes: a text such as "2024-05-01 10:20:30" becomes
            // "2024-05-01T10:20:30", and one without a blank is kept.
            const size_t blank = text.find(' ');
            if (blank != std::string::npos) text[blank] = 'T';
            return text;
        }
        case Core::ValueKind::Mapping: {
            Core::Mapping result;
            for (const auto& [key, item] : value.as_mapping()) {
                // Keys are converted too, so a path or date used as a key becomes text.
                result.set(to_plain_data(key, depth + 1), to_plain_data(item, depth + 1));
            }
            return result;
        }
        case Core::ValueKind::Sequence: {
            Core::Sequence result;
            for (const Core::Value& item : value.as_sequence()) {
                result.push_back(to_plain_data(item, depth + 1));
            }
            return result;
        }
        case Core::ValueKind::Record: {
            Core::Mapping result;
            for (const auto& [name, field] : value.as_record().fields) {
                result.set(name, to_plain_data(field, depth + 1));
            }
            return result;
        }
        default:
            return value.without_confidential();
    }
}

}  // namespace

std::string dump_yaml(const Core::Value& dct, std::string_view indent) {
    return Core::TextTools::indent(Core::Yaml::dump_formatted_yaml(to_plain_data(dct, 0)), indent);
}

std::string dump_json(const Core::Value& dct, std::string_view indent) {
    return Core::TextTools::indent(Core::json::dumps(dct, {.indent = 4, .ensure_ascii = false}),
                                   indent);
}

std::string get_name_from_path(std::string_view url_or_path) {
    // The last separator of any of the three kinds counts: "host:group/tool" gives "tool". With a
    // separator at the very end, as in "group/tool/", the result is an empty string, not an error.
    const size_t separator = url_or_path.find_last_of("/\\:");
    if (separator == std::string_view::npos) {
        throw Core::ValueError("Cannot detect project name from " + std::string(url_or_path));
    }
    return std::string(url_or_path.substr(separator + 1));
}

bool is_item_selected(const std::vector<std::string>& include,
                      const std::vector<std::string>& exclude, std::string_view name) {
    auto has = [name](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Testing `include` first lets it win for a name in both lists. With a non-empty `include`, a
    // name outside it is refused whether or not `exclude` holds it, so `exclude` changes the
    // result only when `include` is empty.
    if (has(include)) return true;
    if (has(exclude)) return false;
    return include.empty();
}

}  // namespace Halvern::detail::vyr
