/*
 * Picks the noun form for a count: only 1 takes the singular, so 0 and -1 take the plural, the
 * given one before the built one.
 */
#include "Core/TextTools/noun_forms.hpp"

#include "Core/TextTools/s_ending_word.hpp"

namespace Core::TextTools {

std::string make_plural_noun(std::string_view singular) { return s_ending_word(singular); }

std::string noun_count_form(int64_t n, std::string_view singular,
                            std::optional<std::string_view> plural) {
    if (n == 1) return std::string(singular);
    return plural ? std::string(*plural) : make_plural_noun(singular);
}

}  // namespace Core::TextTools
