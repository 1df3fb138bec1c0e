#include "Core/TextTools/strip_osc.hpp"

#include <optional>

namespace Core::TextTools {

namespace {

constexpr std::string_view OSC8 = "\x1b]8;";

/// The length of a string terminator at `s[i]`, or 0.
size_t terminator_length(std::string_view s, size_t i) {
    if (i < s.size() && s[i] == '\a') return 1;
    if (i + 1 < s.size() && s[i] == '\x1b' && s[i + 1] == '\\') return 2;
    return 0;
}

/// Matches ESC ]8; params ; ST at `i`, params as short as possible and on one
/// line; returns the end of the match.
std::optional<size_t> match_closing(std::string_view s, size_t i) {
    if (s.substr(i, OSC8.size()) != OSC8) return std::nullopt;
    for (size_t j = i + OSC8.size(); j < s.size() && s[j] != '\n'; ++j) {
        if (s[j] != ';') continue;
        if (size_t n = terminator_length(s, j + 1)) return j + 1 + n;
    }
    return std::nullopt;
}

struct Link {
    size_t text_begin, text_end, end;
};

/// Matches a whole hyperlink at `i`. Every part is matched as short as
/// possible; the shortest parameters and URI leave the most room for the
/// rest, so no other choice can succeed when they fail.
std::optional<Link> match_link(std::string_view s, size_t i) {
    if (s.substr(i, OSC8.size()) != OSC8) return std::nullopt;
    size_t pos = i + OSC8.size();
    while (pos < s.size() && s[pos] != ';' && s[pos] != '\n') ++pos;
    if (pos >= s.size() || s[pos] != ';') return std::nullopt;
    ++pos;
    size_t uri_end = pos;
    while (uri_end < s.size() && s[uri_end] != '\n' && terminator_length(s, uri_end) == 0) {
        ++uri_end;
    }
    size_t st = terminator_length(s, uri_end);
    if (st == 0) return std::nullopt;
    size_t text_begin = uri_end + st;
    for (size_t t = text_begin; t < s.size() && s[t] != '\n'; ++t) {
        if (auto end = match_closing(s, t)) return Link{text_begin, t, *end};
    }
    return std::nullopt;
}

}  // namespace

std::string strip_osc(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t next = s.find(OSC8, i);
        if (next == std::string_view::npos) break;
        if (auto link = match_link(s, next)) {
            out.append(s.substr(i, next - i));
            out.append(s.substr(link->text_begin, link->text_end - link->text_begin));
            i = link->end;
        } else {
            out.append(s.substr(i, next + 1 - i));
            i = next + 1;
        }
    }
    out.append(s.substr(i));
    return out;
}

}  // namespace Core::TextTools
