#pragma once
/// `SrcInfo`: where in the source something is, and how to find it for a
/// function (`func_decl_src_info`) or for a place in the running code
/// (`call_src_info`).
///
///     SrcInfo{.filename = "/src/tools/logs", .func_name = "get_log_file",
///             .line_no = 12, .module_name = "tools.logs"}.str();
///     // "tools.logs.get_log_file (/src/tools/logs:12)"

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Core::Inspect {

/// A source location. Immutable once made; give the fields by name.
struct SrcInfo {
    std::optional<std::string> filename{};
    std::string func_name{};
    std::optional<int64_t> line_no{};
    /// The function's enclosing namespaces and classes in dotted form.
    std::optional<std::string> module_name{};

    /// "module.func (file:line)": the module and "." when there is a module,
    /// the function, then the file in parentheses with ":" and the line when
    /// the line is known and not 0.
    std::string str() const;

    friend bool operator==(const SrcInfo&, const SrcInfo&) = default;
};

/// The text form of `info` (`info.str()`).
std::string to_string(const SrcInfo& info);

/// The place in the running code given by `where`: the calling function by
/// default. A function that reports on behalf of its caller takes a
/// `std::source_location` default argument itself and passes it on. With
/// `at_func_def` the line is left out, as the location of a function's
/// definition is not known from a place inside it.
SrcInfo call_src_info(bool at_func_def = false,
                      std::source_location where = std::source_location::current());

namespace detail {
/// The declaration of the function at `address`, from its symbol name when
/// the platform can find it.
SrcInfo function_address_src_info(const void* address);
/// The declaration of a callable object of the given type (lambdas,
/// function objects).
SrcInfo callable_type_src_info(const std::type_info& type);
}  // namespace detail

/// The declaration of a function: its own name and enclosing scope. The
/// source file and line are not kept in the program, so they stay absent.
template <class R, class... Args>
SrcInfo func_decl_src_info(R (*function)(Args...)) {
    return detail::function_address_src_info(reinterpret_cast<const void*>(function));
}

/// The declaration of the function held by `function`: a plain function by
/// its symbol, a lambda or function object by its type.
template <class R, class... Args>
SrcInfo func_decl_src_info(const std::function<R(Args...)>& function) {
    if (auto* const* plain = function.template target<R (*)(Args...)>()) {
        return func_decl_src_info(*plain);
    }
    return detail::callable_type_src_info(function.target_type());
}

/// The declaration of a lambda or function object, by its type.
template <class F>
requires(!std::is_pointer_v<F>) SrcInfo func_decl_src_info(const F&) {
    return detail::callable_type_src_info(typeid(F));
}

}  // namespace Core::Inspect
