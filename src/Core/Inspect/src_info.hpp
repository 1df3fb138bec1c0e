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
/// `std::source_location` default argument itself and passes it on; `where`
/// must then lie in a function that is running on the calling thread.
///
/// With `at_func_def` the line is the first line of the function's
/// definition, as the program's line tables give it: the line of the
/// function's first instruction, which is the line of its opening brace, or,
/// in optimised code that sets nothing up for the body, the line of the
/// body's first statement. It is absent where the tables cannot tell: a
/// program without line tables, a function whose code was inlined into its
/// caller at that place, or one that made its call to `call_src_info` the last
/// thing it does (a tail call leaves no frame of its own on the stack).
SrcInfo call_src_info(bool at_func_def = false,
                      std::source_location where = std::source_location::current());

namespace detail {
/// The declaration of the function at `address`: its name from its symbol
/// when the platform can find it, its file and first line from the
/// program's line tables when they cover it.
SrcInfo function_address_src_info(const void* address);
/// The declaration of a callable object of the given type (lambdas,
/// function objects).
SrcInfo callable_type_src_info(const std::type_info& type);
}  // namespace detail

/// The declaration of a function: its own name and enclosing scope, and the
/// source file and first line of its definition as `call_src_info` gives
/// them with `at_func_def` (absent where the program's line tables do not
/// cover the function).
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

/// The declaration of a lambda or function object, by its type; the file and
/// line stay absent, as a type has no address in the line tables.
template <class F>
requires(!std::is_pointer_v<F>) SrcInfo func_decl_src_info(const F&) {
    return detail::callable_type_src_info(typeid(F));
}

}  // namespace Core::Inspect
