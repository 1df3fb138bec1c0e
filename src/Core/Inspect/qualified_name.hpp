#pragma once
/// Qualified C++ names taken apart: the scope that declares a function or a
/// type and its own name, from a demangled symbol ("ns::f(int)"), a compiler's
/// function signature ("void ns::A::f() const") or a type name
/// ("ns::Tmpl<int>").
///
///     split_function_name("Core::Value ns::cli::run(int&)");  // {"ns.cli", "run"}
///     split_type_name("ns::impl::Manifest");                   // {"ns.impl", "Manifest"}
///     readable_function_name("void ns::f(int)::{lambda()#1}::operator()() const");
///     // "lambda in ns::f"

#include <string>
#include <string_view>

namespace Core::Inspect {

struct QualifiedName {
    /// The enclosing namespaces and classes joined by "." ("ns.impl"); empty
    /// at global scope. Anonymous namespaces and parameter lists are left out.
    std::string scope;
    /// The own name: "run", "Manifest", "Tmpl<int>"; "<lambda>" for lambdas.
    std::string name;
};

/// Takes apart a function signature or a demangled function symbol; the
/// return type, parameter list and qualifiers are dropped.
QualifiedName split_function_name(std::string_view signature);

/// Takes apart a demangled type name. A name without scope ("int",
/// "unsigned long") is kept whole.
QualifiedName split_type_name(std::string_view type_name);

/// A function's name as a person writes it in a call trace: qualified with
/// "::", without return type, parameter list, qualifiers, ABI tags, clone
/// notes and anonymous namespaces; the standard library's strings and
/// streams by their usual names ("std::string"), default template arguments
/// left out and long template argument lists elided to "<...>"; a lambda as
/// "lambda in" the function that defines it.
std::string readable_function_name(std::string_view signature);

}  // namespace Core::Inspect
