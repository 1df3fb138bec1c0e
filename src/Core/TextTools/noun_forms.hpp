#pragma once
/// English noun forms for counts: "1 file", "2 files".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Core::TextTools {

/// The plural of a singular noun (`s_ending_word`).
std::string make_plural_noun(std::string_view singular);

/// The singular when `n` is exactly 1, else the plural (the given one, or
/// `make_plural_noun(singular)`).
std::string noun_count_form(int64_t n, std::string_view singular,
                            std::optional<std::string_view> plural = std::nullopt);

}  // namespace Core::TextTools
