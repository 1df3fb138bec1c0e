#pragma once
/// `parse_user_yaml`: the data of a YAML document that a person wrote.

#include <optional>
#include <string_view>

#include "Core/value.hpp"

namespace Core::App {

/// The data of the one document in `text`, with the positions of its keys,
/// values and items (comment-carrying mappings and sequences); absent for an
/// empty document. Text that is not valid YAML fails with UserError "while
/// parsing YAML" caused by a UserValueError with the reader's message, which
/// names the line and column.
std::optional<Value> parse_user_yaml(std::string_view text);

}  // namespace Core::App
