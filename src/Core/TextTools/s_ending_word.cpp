/*
 * Builds the s ending from the last byte alone; an empty word has none and becomes "s".
 */
#include "Core/TextTools/s_ending_word.hpp"

namespace Core::TextTools {

std::string s_ending_word(std::string_view base_word) {
    std::string word(base_word);
    if (word.ends_with('s')) return word + "es";
    if (word.ends_with('y')) {
        word.pop_back();
        return word + "ies";
    }
    return word + "s";
}

}  // namespace Core::TextTools
