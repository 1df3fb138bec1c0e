#include "Core/Inspect/qualified_name.hpp"

#include <cctype>
#include <vector>

namespace Core::Inspect {
namespace {

bool opens(char c) { return c == '(' || c == '<' || c == '[' || c == '{'; }
bool closes(char c) { return c == ')' || c == '>' || c == ']' || c == '}'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool ends_with_word(std::string_view s, std::string_view word) {
    if (s.size() < word.size() || s.substr(s.size() - word.size()) != word) return false;
    if (s.size() == word.size()) return true;
    char before = s[s.size() - word.size() - 1];
    return before == ' ' || before == ')' || before == '&';
}

// The compiler's note on template arguments: "f() [with T = int]".
std::string_view drop_template_note(std::string_view s) {
    size_t note = s.rfind(" [with ");
    return note == std::string_view::npos || s.back() != ']' ? s : s.substr(0, note);
}

// Drops trailing qualifiers of a member function: const, volatile,
// noexcept, & and &&.
std::string_view drop_qualifiers(std::string_view s) {
    for (;;) {
        s = trim(s);
        bool dropped = false;
        for (std::string_view word : {"const", "volatile", "noexcept"}) {
            if (ends_with_word(s, word)) {
                s.remove_suffix(word.size());
                dropped = true;
            }
        }
        if (!s.empty() && s.back() == '&') {
            s.remove_suffix(1);
            dropped = true;
        }
        if (!dropped) return s;
    }
}

// The position of the bracket that opens the group ending at s[end].
size_t matching_open(std::string_view s, size_t end) {
    int depth = 0;
    for (size_t i = end + 1; i-- > 0;) {
        if (closes(s[i])) ++depth;
        if (opens(s[i]) && --depth == 0) return i;
    }
    return 0;
}

// Splits at "::" outside brackets.
std::vector<std::string_view> scope_parts(std::string_view s) {
    std::vector<std::string_view> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (opens(s[i])) ++depth;
        if (closes(s[i]) && depth > 0) --depth;
        if (depth == 0 && s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            parts.push_back(s.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    parts.push_back(s.substr(start));
    return parts;
}

bool is_lambda(std::string_view part) {
    return part.starts_with("<lambda") || part.starts_with("{lambda");
}

bool is_anonymous_namespace(std::string_view part) {
    return part == "(anonymous namespace)" || part == "{anonymous}";
}

// A scope part without its parameter list ("run(int)" is "run").
std::string_view scope_name(std::string_view part) {
    if (is_lambda(part)) return "<lambda>";
    part = drop_qualifiers(part);
    if (!part.empty() && part.back() == ')' && !part.ends_with("operator()")) {
        part = trim(part.substr(0, matching_open(part, part.size() - 1)));
    }
    return part;
}

QualifiedName from_parts(const std::vector<std::string_view>& parts) {
    QualifiedName result;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (is_anonymous_namespace(parts[i])) continue;
        if (!result.scope.empty()) result.scope += '.';
        result.scope += scope_name(parts[i]);
    }
    std::string_view last = parts.back();
    result.name = is_lambda(last) ? "<lambda>" : std::string(last);
    return result;
}

}  // namespace

QualifiedName split_function_name(std::string_view signature) {
    std::string_view s = drop_qualifiers(drop_template_note(trim(signature)));
    size_t name_end = s.size();
    if (!s.empty() && s.back() == ')') name_end = matching_open(s, s.size() - 1);
    // The name begins after the last blank outside brackets (the return
    // type and specifiers stand before it).
    size_t name_begin = 0;
    int depth = 0;
    for (size_t i = name_end; i-- > 0;) {
        if (closes(s[i])) ++depth;
        if (opens(s[i]) && depth > 0) --depth;
        if (depth == 0 && s[i] == ' ') {
            // "operator new", "operator()": the keyword belongs to the name.
            if (s.substr(i + 1).starts_with("operator") || s.substr(0, i).ends_with("operator"))
                continue;
            name_begin = i + 1;
            break;
        }
    }
    std::string_view name = s.substr(name_begin, name_end - name_begin);
    while (!name.empty() && (name.front() == '*' || name.front() == '&')) name.remove_prefix(1);
    return from_parts(scope_parts(name));
}

QualifiedName split_type_name(std::string_view type_name) {
    return from_parts(scope_parts(trim(type_name)));
}

}  // namespace Core::Inspect
