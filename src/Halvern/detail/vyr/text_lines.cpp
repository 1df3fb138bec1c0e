/*
 * Cuts text into views that point into the caller's buffer, so that buffer must outlive the
 * result.
 */
#include "Halvern/detail/vyr/text_lines.hpp"

#include "Core/TextTools/detail/unicode.hpp"

namespace Halvern::detail::vyr {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        size_t line_end = Core::TextTools::detail::line_break_length(text, i);
        if (line_end == 0) {
            ++i;
            continue;
        }
        // For "a\r\nb" the break at 1 has length 2: the first piece is "a\r\n" and start becomes
        // 3.
        i += line_end;
        lines.push_back(text.substr(start, i - start));
        start = i;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace Halvern::detail::vyr
