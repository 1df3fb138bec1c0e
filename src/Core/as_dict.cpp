/*
 * Copies the entries of a mapping or the fields of a record into a fresh Mapping; as_dict builds
 * on safe_as_dict and turns an absent or empty result into an error.
 */
#include "Core/as_dict.hpp"

#include "Core/App/confidential_data.hpp"
#include "Core/error.hpp"

namespace Core {

std::optional<Mapping> safe_as_dict(const Value& value) {
    if (value.is_mapping()) {
        Mapping plain;
        for (const auto& [key, item] : value.as_mapping()) plain.set(key, item);
        return plain;
    }
    if (value.is_record()) {
        Mapping fields;
        for (const auto& [name, item] : value.as_record().fields) fields.set(Value(name), item);
        return fields;
    }
    return std::nullopt;
}

Mapping as_dict(const Value& value) {
    std::optional<Mapping> fields = safe_as_dict(value);
    if (!fields || fields->empty()) {
        // The message may be shown or logged: never with a secret in it.
        throw ValueError("Cannot get dictionary from " + to_string(App::hide_confidential(value)));
    }
    // Reached only with a non-empty mapping, so the dereference is valid.
    return std::move(*fields);
}

}  // namespace Core
