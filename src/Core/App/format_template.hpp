#pragma once
/// Brace templates with the field rules of the dynamic language's
/// `str.format`, over `Core::Value` arguments.
///
///     format_template("{}-{}", Sequence{"a", 1}, {});          // "a-1"
///     format_template("{0}{1}{0}", Sequence{"x", "y"}, {});     // "xyx"
///     format_template("{user}@{host}", {}, Mapping{{"user", "me"}, {"host", "h"}});
///     format_template("[{:>6.2f}]", Sequence{3.14159}, {});    // "[  3.14]"
///
/// A field is "{" [name] ["!r" | "!s"] [":" spec] "}": an empty name takes
/// the next positional argument, a number that positional argument, any
/// other name that named argument. "{{" and "}}" stand for single braces.
/// The spec may hold nested fields ("{:>{width}}").
///
/// Format specs: [[fill]align][sign][#][0][width][,|_][.precision][type].
/// Texts take the type "s"; integers "b", "c", "d", "o", "x", "X", "n" and
/// the float types; floats "e", "E", "f", "F", "g", "G", "n", "%". Other
/// values take only the empty spec (their text form).

#include <string>
#include <string_view>

#include "Core/value.hpp"

namespace Core::App {

/// `format` with its fields replaced by the formatted arguments. Fails with
/// ValueError for a malformed template or spec, IndexError for a missing
/// positional argument, KeyError for a missing named one and TypeError for
/// a spec that the argument's kind does not take.
std::string format_template(std::string_view format, const Sequence& args, const Mapping& kwargs);

/// One value formatted by a format spec ("", ">10", "08.3f", "#x").
std::string format_value(const Value& value, std::string_view spec);

}  // namespace Core::App
