#include "Core/CmdLine/format_cmdline.hpp"

namespace Core::CmdLine {

std::string format_cmdline_arg(std::string_view item) {
    // Line feeds are shown escaped so that the result stays on one line.
    std::string text;
    for (char c : item) {
        if (c == '\n') {
            text += "\\n";
        } else {
            text += c;
        }
    }
    bool need_quotes = text.empty() || text.find_first_of(" \t") != std::string::npos;
    std::string out;
    if (need_quotes) out += '"';
    size_t backslashes = 0;  // run of backslashes not yet written
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // Backslashes before a quote are doubled, and the quote escaped.
            out.append(backslashes * 2, '\\');
            backslashes = 0;
            out += "\\\"";
        } else {
            out.append(backslashes, '\\');
            backslashes = 0;
            out += c;
        }
    }
    out.append(backslashes, '\\');
    if (need_quotes) {
        // Trailing backslashes must not escape the closing quote.
        out.append(backslashes, '\\');
        out += '"';
    }
    return out;
}

std::string format_cmdline(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ' ';
        out += format_cmdline_arg(std::string_view(items[i]));
    }
    return out;
}

std::string format_cmdline(std::initializer_list<std::string_view> items) {
    return format_cmdline(std::vector<std::string>(items.begin(), items.end()));
}

}  // namespace Core::CmdLine
