/*
 * Turns an indented block into flush-left text in passes over its lines: leading groups of four
 * spaces become indent units, the margin shared by the non-blank lines is measured, and each line
 * is cut by it and stripped at its end. The units must be in place before measuring, since the cut
 * counts characters of the rewritten lines.
 */
#include "Core/TextTools/normal_code.hpp"

#include <optional>
#include <vector>

#include "Core/TextTools/detail/unicode.hpp"

namespace Core::TextTools {

namespace {

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = text.find('\n', start)) != std::string_view::npos; start = pos + 1) {
        lines.emplace_back(text.substr(start, pos - start));
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

std::string with_indent_unit(const std::string& line, std::string_view unit) {
    size_t spaces = line.find_first_not_of(' ');
    if (spaces == std::string::npos) spaces = line.size();
    std::string out;
    for (size_t group = 0; group < spaces / 4; ++group) out += unit;
    // Spaces beyond the last full group stay: with 5 spaces, 5 / 4 gives one unit and the copy
    // starts at 1 * 4, keeping the fifth.
    out.append(line, spaces / 4 * 4, std::string::npos);
    return out;
}

std::string_view leading_blanks(std::string_view line) {
    return line.substr(0, std::min(line.find_first_not_of(" \t"), line.size()));
}

}  // namespace

std::string normal_code(std::string_view text, std::string_view indent) {
    std::vector<std::string> lines = split_lines(text);
    for (std::string& line : lines) {
        line = with_indent_unit(line, indent);
        // Emptied lines are skipped below; otherwise a short blank line would narrow the margin.
        if (line.find_first_not_of(" \t") == std::string::npos) line.clear();
    }
    // The common indentation of the lines that are not blank; space and tab
    // count as different characters.
    std::optional<std::string_view> margin;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        std::string_view lead = leading_blanks(line);
        if (!margin) {
            margin = lead;
            continue;
        }
        size_t n = 0;
        while (n < margin->size() && n < lead.size() && (*margin)[n] == lead[n]) ++n;
        margin = margin->substr(0, n);
    }
    size_t cut = margin ? margin->size() : 0;
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        std::string_view line = lines[i];
        // Each non-empty line begins with the margin, so the cut never exceeds its length.
        if (!line.empty()) line.remove_prefix(cut);
        out += detail::rstrip(line);
    }
    size_t first = out.find_first_not_of('\n');
    if (first == std::string::npos) return {};
    size_t last = out.find_last_not_of('\n');
    return out.substr(first, last - first + 1);
}

}  // namespace Core::TextTools
