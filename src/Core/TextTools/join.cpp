/*
 * Builds the joined text front to back, choosing the separator before each item after the first.
 */
#include "Core/TextTools/join.hpp"

namespace Core::TextTools {

std::string join_texts(std::string_view separator, const std::vector<std::string>& texts,
                       const LastSeparator& last_separator) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            // With two texts only the last separator is used.
            out += i + 1 == texts.size() ? last_separator.resolve(separator) : separator;
        }
        out += texts[i];
    }
    return out;
}

}  // namespace Core::TextTools
