#pragma once
/// `join`: a list in prose. The items' text forms are joined by the
/// separator, with the last separator between the last two items.
///
///     join(", ", {"a", "b", "c"}, " and ");  // "a, b and c"
///     join(", ", std::vector<Value>{1, 2});  // "1, 2"

#include <initializer_list>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Core/TextTools/text_form.hpp"
#include "Core/unspecified.hpp"

namespace Core::TextTools {

/// The last separator of `join`: unspecified (the default; the separator
/// serves), absent (same) or a text.
class LastSeparator {
  public:
    LastSeparator(UnspecifiedType = Unspecified) noexcept {}
    LastSeparator(std::nullopt_t) noexcept {}
    LastSeparator(const char* text) : text_(text) {}
    LastSeparator(std::string_view text) : text_(text) {}
    LastSeparator(const std::string& text) : text_(text) {}
    LastSeparator(const MaybeUnspecified<std::string>& given) : text_(given.value()) {}

    /// The text to use, given the ordinary separator.
    std::string_view resolve(std::string_view separator) const noexcept {
        return text_ ? std::string_view(*text_) : separator;
    }

  private:
    std::optional<std::string> text_;
};

/// Joins texts that are already converted.
std::string join_texts(std::string_view separator, const std::vector<std::string>& texts,
                       const LastSeparator& last_separator = Unspecified);

namespace detail {

/// The text of one item; for mapping entries (pairs), the key's.
template <class T>
std::string item_text(const T& item) {
    if constexpr (requires {
                      item.first;
                      item.second;
                  }) {
        return text_form(item.first);
    } else {
        return text_form(item);
    }
}

}  // namespace detail

/// Joins the text forms of any sequence of items, read once from the front;
/// a mapping gives its keys.
template <std::ranges::input_range R>
std::string join(std::string_view separator, R&& items,
                 const LastSeparator& last_separator = Unspecified) {
    std::vector<std::string> texts;
    for (auto&& item : items) texts.push_back(detail::item_text(item));
    return join_texts(separator, texts, last_separator);
}

/// Joins a braced list of texts.
inline std::string join(std::string_view separator, std::initializer_list<std::string_view> items,
                        const LastSeparator& last_separator = Unspecified) {
    return join(separator, std::vector<std::string_view>(items), last_separator);
}

/// Second name of `join`.
template <class... Args>
std::string join_str(Args&&... args) {
    return join(std::forward<Args>(args)...);
}

}  // namespace Core::TextTools
