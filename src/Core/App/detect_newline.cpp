/*
 * Sorts the line ends of a text into kinds and insists on a single one. detect_newline scans once,
 * setting a flag per kind by looking at the neighbours of each CR and LF, then either returns the
 * newline text or throws with the kinds spelled out by to_string. Universal stands for a text in
 * which no kind was found, which is why it has no newline text or description.
 */
#include "Core/App/detect_newline.hpp"

#include <vector>

#include "Core/TextTools/join.hpp"

namespace Core::App {

std::string_view name(NewlineType type) noexcept {
    switch (type) {
        case NewlineType::Mac:
            return "Mac";
        case NewlineType::Universal:
            return "Universal";
        case NewlineType::Unix:
            return "Unix";
        case NewlineType::Windows:
            return "Windows";
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}

std::optional<std::string_view> newline(NewlineType type) noexcept {
    switch (type) {
        case NewlineType::Mac:
            return "\r";
        case NewlineType::Unix:
            return "\n";
        case NewlineType::Windows:
            return "\r\n";
        case NewlineType::Universal:
            break;
    }
    return std::nullopt;
}

std::optional<std::string_view> description(NewlineType type) noexcept {
    switch (type) {
        case NewlineType::Mac:
            return "CR";
        case NewlineType::Unix:
            return "LF";
        case NewlineType::Windows:
            return "CR-LF";
        case NewlineType::Universal:
            break;
    }
    return std::nullopt;
}

std::string to_string(NewlineType type) {
    std::string text(name(type));
    if (auto desc = description(type)) text += " (" + std::string(*desc) + ")";
    return text;
}

std::string repr(NewlineType type) { return "NewlineType." + std::string(name(type)); }

std::optional<std::string_view> detect_newline(std::string_view s, std::string_view filename) {
    bool cr = false, lf = false, cr_lf = false;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c != '\r' && c != '\n') continue;
        // A zero character stands in for the missing neighbour at either end of the text, so a
        // lone CR or LF there still counts.
        const char before = i > 0 ? s[i - 1] : '\0';
        const char after = i + 1 < n ? s[i + 1] : '\0';
        if (c == '\n') {
            // In "a\r\nb\n" the CR sets cr_lf, the first LF is passed over as its second half, and
            // the last LF sets lf, so two kinds are found. An LF followed directly by a CR sets no
            // flag for either.
            lf = lf || (before != '\r' && after != '\r');
        } else {
            cr = cr || (before != '\n' && after != '\n');
            cr_lf = cr_lf || after == '\n';
        }
    }
    // In the order of the names.
    std::vector<NewlineType> kinds;
    if (cr) kinds.push_back(NewlineType::Mac);
    if (lf) kinds.push_back(NewlineType::Unix);
    if (cr_lf) kinds.push_back(NewlineType::Windows);
    if (kinds.size() > 1) {
        std::string where = filename.empty() ? "" : " in " + std::string(filename);
        throw UnambiguousNewlines("Unambiguous newlines" + where + ": " +
                                  TextTools::join_str(", ", kinds, " and "));
    }
    return newline(kinds.empty() ? NewlineType::Universal : kinds.front());
}

}  // namespace Core::App
