#pragma once
/// `s_ending_word`: an English base word with its s ending (pass -> passes,
/// try -> tries, dog -> dogs). Only the last character is looked at,
/// case-sensitively.

#include <string>
#include <string_view>

namespace Core::TextTools {

/// The word with "es" after a final "s", "ies" in place of a final "y",
/// else "s" appended.
std::string s_ending_word(std::string_view base_word);

}  // namespace Core::TextTools
