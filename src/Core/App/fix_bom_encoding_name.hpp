#pragma once
/// `fixed_bom_encoding_name`: encoding names that end in "bom", as editors
/// write them, turned into the registry's "sig" names.
///
///     fixed_bom_encoding_name("utf-8-bom");  // "utf-8-sig"
///     fixed_bom_encoding_name("UTF-8 BOM");  // "UTF-8 sig"
///     fixed_bom_encoding_name("utf8bom");    // "utf8bom": "bom" is not a word of its own

#include <string>
#include <string_view>

namespace Core::App {

/// `encoding` with "bom" (any case) replaced by "sig" where it stands at the
/// end, possibly followed by white space, and is not directly preceded by a
/// letter, a digit or "_". Results are remembered per name for the life of
/// the process; safe for concurrent use.
std::string fixed_bom_encoding_name(std::string_view encoding);

}  // namespace Core::App
