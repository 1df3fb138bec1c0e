#pragma once
/// UUIDs as text: the usual hyphenated form that the value's text form and
/// the JSON and YAML writers give, and the forms it is read from.
///
///     Uuid id = parse_uuid("{12345678-1234-5678-1234-567812345678}");
///     uuid_text(id);  // "12345678-1234-5678-1234-567812345678"
///     Value(id);      // a value of the kind ValueKind::Uuid

#include <string>
#include <string_view>

#include "Core/value.hpp"

namespace Core {

/// 32 lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined
/// by "-".
std::string uuid_text(const Uuid& uuid);

/// The UUID that `text` writes as 32 hexadecimal digits of either case,
/// with hyphens anywhere between them, optionally in braces or after
/// "urn:uuid:". Fails with ValueError "badly formed hexadecimal UUID string"
/// for any other text.
Uuid parse_uuid(std::string_view text);

}  // namespace Core
