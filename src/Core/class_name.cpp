#include "Core/class_name.hpp"

#include "Core/Inspect/qualified_name.hpp"
#include "Core/Platform/demangle.hpp"

namespace Core {

namespace detail {

std::string class_name_of(const std::type_info& type, std::string_view module_override) {
    Inspect::QualifiedName name = Inspect::split_type_name(Platform::demangle(type.name()));
    std::string_view module =
        module_override.empty() ? std::string_view(name.scope) : module_override;
    // The standard library counts as built in: its types go by their name.
    if (module.empty() || module == "std" || module.starts_with("std.")) return name.name;
    return std::string(module) + "." + name.name;
}

}  // namespace detail

std::string class_name(const std::type_info& type) { return detail::class_name_of(type, {}); }

std::string class_name(const Value& value) { return type_name(value); }

}  // namespace Core
