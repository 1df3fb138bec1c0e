#pragma once
/// `text_form(x)`: the ordinary text form of an item of any kind that has
/// one: texts as they are, bools as "True"/"False", numbers as the dynamic
/// language prints them, values by `Core::to_string`, paths by their text,
/// and any other type through a `to_string(x)` found by argument lookup or a
/// `str()` member.

#include <concepts>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "Core/Platform/path_text.hpp"
#include "Core/value.hpp"

namespace Core::TextTools {

namespace detail {

template <class T>
concept HasAdlToString = requires(const T& x) {
    { to_string(x) } -> std::convertible_to<std::string>;
};

template <class T>
concept HasStrMember = requires(const T& x) {
    { x.str() } -> std::convertible_to<std::string>;
};

}  // namespace detail

template <class T>
std::string text_form(const T& x) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return std::string(std::string_view(x));
    } else if constexpr (std::is_same_v<U, char>) {
        return std::string(1, x);
    } else if constexpr (std::is_same_v<U, bool>) {
        return x ? "True" : "False";
    } else if constexpr (std::is_integral_v<U>) {
        return std::to_string(x);
    } else if constexpr (std::is_floating_point_v<U>) {
        return Core::to_string(Value(static_cast<double>(x)));
    } else if constexpr (std::is_same_v<U, Value>) {
        return Core::to_string(x);
    } else if constexpr (std::is_same_v<U, std::filesystem::path>) {
        return Platform::path_text(x);
    } else if constexpr (detail::HasAdlToString<U>) {
        return to_string(x);
    } else {
        static_assert(detail::HasStrMember<U>, "the item has no text form");
        return std::string(x.str());
    }
}

/// Concept for items that `text_form` accepts.
template <class T>
concept HasTextForm = std::is_convertible_v < const std::remove_cvref_t<T>
&, std::string_view > || std::is_arithmetic_v<std::remove_cvref_t<T>> ||
       std::is_same_v<std::remove_cvref_t<T>, Value> ||
       std::is_same_v<std::remove_cvref_t<T>, std::filesystem::path> ||
       detail::HasAdlToString<std::remove_cvref_t<T>> ||
       detail::HasStrMember<std::remove_cvref_t<T>>;

}  // namespace Core::TextTools
