#pragma once
/// The YAML 1.2 core schema: what a plain scalar stands for.
///
///     resolve_plain_scalar("0x1F");   // 31
///     resolve_plain_scalar("-.inf");  // -infinity
///     resolve_plain_scalar("yes");    // "yes": a text, as in YAML 1.2
///
/// null: the empty text, "~", "null", "Null", "NULL". Booleans: "true",
/// "True", "TRUE" and the same forms of "false". Integers: decimal digits
/// with an optional sign, "0o" with octal digits, "0x" with hexadecimal
/// digits. Floats: digits with a fraction and/or an exponent (".5", "1.",
/// "1e3", "-2.5E-3"), ".inf" and "-.inf" in three spellings, ".nan" in three
/// spellings. Everything else is text.

#include <string_view>

#include "Core/value.hpp"

namespace Core::Yaml {

/// The type a plain scalar resolves to.
enum class CoreType { Null, Bool, Int, Float, Str };

/// The type that the plain scalar `text` resolves to.
CoreType core_type(std::string_view text) noexcept;

/// The value of the plain scalar `text`. A decimal integer beyond 64 bits
/// becomes the exact decimal of its digits; a float beyond the range of a
/// double becomes infinity. Fails with ValueError for an octal or
/// hexadecimal integer beyond 64 bits.
Value resolve_plain_scalar(std::string_view text);

}  // namespace Core::Yaml
