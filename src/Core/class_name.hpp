#pragma once
/// `class_name`: the qualified name of a type for messages, the module that
/// declares it and its own name; built-in types and the standard library's
/// types by their name alone ("int", "basic_string<char, ...>").
///
/// The module is the type's enclosing scope in dotted form ("ns.impl.Thing"
/// for `ns::impl::Thing`) unless the type names the module (its header's
/// path) with a static member `class_module`, as the program's records do:
///
///     struct Manifest {
///         static constexpr std::string_view class_module = "zazodeverovev.impl.manifest";
///     };
///     class_name<Manifest>();  // "zazodeverovev.impl.manifest.Manifest"

#include <string>
#include <string_view>
#include <typeinfo>

#include "Core/value.hpp"

namespace Core {

namespace detail {
/// The own name and dotted scope of a demangled type name, joined.
std::string class_name_of(const std::type_info& type, std::string_view module_override);

template <class T>
concept HasClassModule = requires {
    { T::class_module } -> std::convertible_to<std::string_view>;
};
}  // namespace detail

/// The name of the type `T`.
template <class T>
std::string class_name() {
    if constexpr (detail::HasClassModule<T>) {
        return detail::class_name_of(typeid(T), T::class_module);
    } else {
        return detail::class_name_of(typeid(T), {});
    }
}

/// The name of a type known at run time (`typeid(x)`).
std::string class_name(const std::type_info& type);

/// The type name of a dynamic value: its kind's name ("int", "str", "dict")
/// or a record's or object's type name.
std::string class_name(const Value& value);

}  // namespace Core
