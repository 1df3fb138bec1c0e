/*
 * Cuts the text after each line break and puts the prefix before each piece that is not blank, so
 * nothing but prefixes is added to the text.
 */
#include "Core/TextTools/indent.hpp"

#include "Core/TextTools/detail/unicode.hpp"

namespace Core::TextTools {

std::string indent(std::string_view text, std::string_view prefix) {
    std::string out;
    size_t line_start = 0;
    auto emit = [&](size_t end) {
        std::string_view line = text.substr(line_start, end - line_start);
        if (!detail::strip(line).empty()) out += prefix;
        out += line;
        line_start = end;
    };
    for (size_t i = 0; i < text.size();) {
        if (size_t n = detail::line_break_length(text, i)) {
            emit(i + n);
            i += n;
        } else {
            ++i;
        }
    }
    // A text without a final line break still has one open line here.
    if (line_start < text.size()) emit(text.size());
    return out;
}

}  // namespace Core::TextTools
