#pragma once
/// `Context`: the variables visible at one place in the code. C++ code has
/// no access to its callers' variables, so the code that captures a context
/// names its variables itself, each bound to the object that holds it:
///
///     Core::Value count = 3;
///     Core::Value name = "x";
///     Context here = get_context({}, {{"count", &count}, {"name", &name}});
///     here.locals.at("count");  // 3

#include <span>
#include <string>
#include <vector>

#include "Core/value.hpp"

namespace Core::Inspect {

/// A variable named by the code that captures it.
struct NamedVariable {
    std::string name;
    /// The object the variable is bound to; it must outlive the capture.
    const Value* object = nullptr;
};

/// The variables of a module or of a function, in the order named.
using Variables = std::vector<NamedVariable>;

/// The variables visible at one place, by name: `globals` of the module,
/// `locals` of the function. Captured tables hold copies of the values.
struct Context {
    Mapping globals;
    Mapping locals;
    friend bool operator==(const Context&, const Context&) = default;
};

namespace detail {
/// A table of the variables' values by name, without the variables bound to
/// one of the objects in `exclude` (compared by address, not by value).
Mapping variable_table(const Variables& variables, std::span<const Value* const> exclude);
}  // namespace detail

}  // namespace Core::Inspect
