#include "Core/Inspect/qualified_name.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace Core::Inspect {
namespace {

bool opens(char c) { return c == '(' || c == '<' || c == '[' || c == '{'; }
bool closes(char c) { return c == ')' || c == '>' || c == ']' || c == '}'; }
bool is_identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

// The end of the operator symbol that follows the keyword "operator" at
// `at`: "()", "<<=", " new[]", or the type of a conversion operator.
size_t operator_symbol_end(std::string_view s, size_t at) {
    static constexpr std::array<std::string_view, 40> kSymbols = {
        "<=>", "<<=", ">>=", "->*", "()", "[]", "<<", ">>", "<=", ">=", "==", "!=",  "&&", "||",
        "++",  "--",  "+=",  "-=",  "*=", "/=", "%=", "&=", "|=", "^=", "->", "+",   "-",  "*",
        "/",   "%",   "^",   "&",   "|",  "~",  "!",  "=",  "<",  ">",  ",",  "\"\""};
    std::string_view rest = s.substr(at);
    for (std::string_view symbol : kSymbols) {
        if (rest.starts_with(symbol)) return at + symbol.size();
    }
    if (!rest.starts_with(' ')) return at;
    for (std::string_view word : {" new[]", " delete[]", " new", " delete"}) {
        if (rest.starts_with(word)) return at + word.size();
    }
    // A conversion operator: its type runs to the parameter list.
    int depth = 0;
    size_t i = at + 1;
    for (; i < s.size(); ++i) {
        if (depth == 0 && s[i] == '(') break;
        if (opens(s[i])) ++depth;
        if (closes(s[i]) && depth > 0) --depth;
    }
    return i;
}

// Whether the blank at s[at] stands before the qualifiers of an enclosing
// member function: "f() const::{lambda()#1}".
bool blank_before_scope_qualifiers(std::string_view s, size_t at) {
    std::string_view rest = s.substr(at);
    for (;;) {
        if (!rest.starts_with(' ')) return false;
        rest.remove_prefix(1);
        size_t word = 0;
        for (std::string_view qualifier : {"const", "volatile", "&&", "&"}) {
            if (rest.starts_with(qualifier)) {
                word = qualifier.size();
                break;
            }
        }
        if (word == 0) return false;
        rest.remove_prefix(word);
        if (rest.starts_with("::")) return true;
    }
}

// A copy of `s` with the symbols of operator names ("operator<<",
// "operator()", "operator new") and the blanks inside them replaced by '_',
// so that the brackets and blanks left are those of the name's structure;
// so are the blanks before the qualifiers of enclosing member functions.
std::string mask_operators(std::string_view s) {
    constexpr std::string_view kKeyword = "operator";
    std::string masked(s);
    for (size_t at = s.find(' '); at != std::string_view::npos; at = s.find(' ', at + 1)) {
        if (blank_before_scope_qualifiers(s, at)) masked[at] = '_';
    }
    for (size_t at = s.find(kKeyword); at != std::string_view::npos;
         at = s.find(kKeyword, at + 1)) {
        size_t symbol = at + kKeyword.size();
        if (at > 0 && is_identifier_char(s[at - 1])) continue;
        if (symbol < s.size() && is_identifier_char(s[symbol])) continue;
        size_t end = operator_symbol_end(s, symbol);
        for (size_t i = symbol; i < end; ++i) masked[i] = '_';
    }
    return masked;
}

// The position of the bracket that opens the group ending at m[end], or
// npos when the brackets do not balance.
size_t matching_open(std::string_view m, size_t end) {
    int depth = 0;
    for (size_t i = end + 1; i-- > 0;) {
        if (closes(m[i])) ++depth;
        if (opens(m[i]) && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// The position of the bracket that closes the group opened at m[begin], or
// npos when the brackets do not balance.
size_t matching_close(std::string_view m, size_t begin) {
    int depth = 0;
    for (size_t i = begin; i < m.size(); ++i) {
        if (opens(m[i])) ++depth;
        if (closes(m[i]) && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// Pieces of s split at `separator` outside the brackets of its mask m.
std::vector<std::string_view> split_outside_brackets(std::string_view s, std::string_view m,
                                                     std::string_view separator) {
    std::vector<std::string_view> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        if (opens(m[i])) ++depth;
        if (closes(m[i]) && depth > 0) --depth;
        if (depth == 0 && m.substr(i).starts_with(separator)) {
            parts.push_back(s.substr(start, i - start));
            start = i + separator.size();
            i = start - 1;
        }
    }
    parts.push_back(s.substr(start));
    return parts;
}

bool ends_with_word(std::string_view s, std::string_view word) {
    if (!s.ends_with(word)) return false;
    return s.size() == word.size() || !is_identifier_char(s[s.size() - word.size() - 1]);
}

// Whether a bracketed group is a note that follows a signature: a clone
// ("[clone .cold]") or template arguments, as g++ ("[with T = int]") and
// clang ("[T = int]", "[x:auto = int]") write them.
bool is_signature_note(std::string_view group) {
    if (group.starts_with("[clone ") || group.starts_with("[with ")) return true;
    size_t i = 1;
    while (i < group.size() && (is_identifier_char(group[i]) || group[i] == ':')) ++i;
    return i > 1 && group.substr(i).starts_with(" = ");
}

// The length of s (with mask m) without its trailing notes (see
// is_signature_note) and member function qualifiers (const, volatile,
// noexcept, & and &&).
size_t without_suffixes(std::string_view s, std::string_view m) {
    size_t end = s.size();
    for (bool dropped = true; dropped;) {
        dropped = false;
        while (end > 0 && s[end - 1] == ' ') --end;
        std::string_view head = s.substr(0, end);
        if (head.ends_with(']')) {
            size_t open = matching_open(m.substr(0, end), end - 1);
            if (open != std::string_view::npos && open > 0 && s[open - 1] == ' ' &&
                is_signature_note(s.substr(open, end - open))) {
                end = open - 1;
                dropped = true;
                continue;
            }
        }
        for (std::string_view word : {"const", "volatile", "noexcept"}) {
            if (ends_with_word(head, word)) {
                end -= word.size();
                dropped = true;
                break;
            }
        }
        if (!dropped && end > 0 && m[end - 1] == '&') {
            --end;
            dropped = true;
        }
    }
    return end;
}

// A name with its ABI tags ("[abi:cxx11]") removed: they tell the linker
// apart, not the reader.
std::string without_abi_tags(std::string_view s) {
    std::string out(s);
    for (size_t at = out.find("[abi:"); at != std::string::npos; at = out.find("[abi:", at)) {
        size_t end = out.find(']', at);
        if (end == std::string::npos) break;
        out.erase(at, end + 1 - at);
    }
    return out;
}

// The parts of a function's qualified name, split at "::", without the
// return type, the parameter list and the qualifiers of the function itself
// ("ns::A::f(int) const" gives "ns", "A", "f"). The parts of enclosing
// functions keep theirs ("ns::f(int)::{lambda()#1}::operator()").
std::vector<std::string> function_name_parts(std::string_view signature) {
    std::string text = without_abi_tags(trim(signature));
    std::string masked = mask_operators(text);
    std::string_view s = text;
    std::string_view m = masked;
    size_t name_end = without_suffixes(s, m);
    if (name_end > 0 && m[name_end - 1] == ')') {
        size_t open = matching_open(m.substr(0, name_end), name_end - 1);
        if (open != std::string_view::npos) name_end = open;
    }
    // The name begins after the last blank outside brackets (the return
    // type and specifiers stand before it).
    size_t name_begin = 0;
    int depth = 0;
    for (size_t i = name_end; i-- > 0;) {
        if (closes(m[i])) ++depth;
        if (opens(m[i]) && depth > 0) --depth;
        if (depth == 0 && m[i] == ' ') {
            name_begin = i + 1;
            break;
        }
    }
    while (name_begin < name_end && (s[name_begin] == '*' || s[name_begin] == '&')) ++name_begin;
    s = s.substr(name_begin, name_end - name_begin);
    m = m.substr(name_begin, name_end - name_begin);
    std::vector<std::string> parts;
    for (std::string_view part : split_outside_brackets(s, m, "::")) parts.emplace_back(part);
    return parts;
}

// A lambda's closure type as each compiler spells it: g++ "<lambda()>" in
// signatures and "{lambda()#1}" in symbols; clang "(anonymous class)" in
// signatures and "(lambda at f.cpp:3:5)" in type names. In symbols and type
// names clang calls any unnamed class without linkage "$_0": mostly a
// lambda, taken for one here.
bool is_lambda(std::string_view part) {
    if (part.starts_with("$_")) {
        part.remove_prefix(2);
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
    }
    return part.starts_with("<lambda") || part.starts_with("{lambda") ||
           part.starts_with("(lambda") || part == "(anonymous class)";
}

bool is_anonymous_namespace(std::string_view part) {
    return part == "(anonymous namespace)" || part == "{anonymous}";
}

// A scope part without its parameter list and qualifiers ("run(int) const"
// is "run").
std::string scope_name(std::string_view part) {
    if (is_lambda(part)) return "<lambda>";
    // clang's name of an unnamed class: "(anonymous struct)".
    if (part.starts_with('(')) return std::string(part);
    std::string masked = mask_operators(part);
    size_t end = without_suffixes(part, masked);
    if (end > 0 && masked[end - 1] == ')') {
        size_t open = matching_open(std::string_view(masked).substr(0, end), end - 1);
        if (open != std::string_view::npos) end = open;
    }
    return std::string(trim(part.substr(0, end)));
}

QualifiedName from_parts(std::vector<std::string> parts) {
    // A lambda's call operator is the lambda.
    if (parts.size() >= 2 && parts.back() == "operator()" && is_lambda(parts[parts.size() - 2]))
        parts.pop_back();
    QualifiedName result;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (is_anonymous_namespace(parts[i])) continue;
        if (!result.scope.empty()) result.scope += '.';
        result.scope += scope_name(parts[i]);
    }
    const std::string& last = parts.back();
    result.name = is_lambda(last) ? "<lambda>" : last;
    return result;
}

// Scope parts joined by "::", without parameter lists and anonymous
// namespaces.
std::string joined_scope_names(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (is_anonymous_namespace(parts[i])) continue;
        if (!out.empty()) out += "::";
        out += scope_name(parts[i]);
    }
    return out;
}

// Template arguments that a person leaves out because they are the
// defaults: allocators, character traits, comparisons, hashes, deleters.
bool is_default_template_argument(std::string_view argument) {
    for (std::string_view kind : {"std::allocator<", "std::char_traits<", "std::less<",
                                  "std::equal_to<", "std::hash<", "std::default_delete<"}) {
        if (argument.starts_with(kind)) return true;
    }
    return false;
}

// Template argument lists rewritten as a person writes them: default
// arguments left out, ">>" closing nested lists, and a list longer than
// kMaxTemplateArguments characters elided to "<...>".
std::string shorten_template_arguments(std::string_view s) {
    constexpr size_t kMaxTemplateArguments = 40;
    std::string masked = mask_operators(s);
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t close = masked[i] == '<' ? matching_close(masked, i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out += s[i++];
            continue;
        }
        std::string_view inner = s.substr(i + 1, close - i - 1);
        std::string inner_masked = masked.substr(i + 1, close - i - 1);
        std::vector<std::string> arguments;
        for (std::string_view argument : split_outside_brackets(inner, inner_masked, ",")) {
            arguments.push_back(shorten_template_arguments(trim(argument)));
        }
        while (arguments.size() > 1 && is_default_template_argument(arguments.back())) {
            arguments.pop_back();
        }
        std::string joined;
        for (const std::string& argument : arguments) {
            if (!joined.empty()) joined += ", ";
            joined += argument;
        }
        out += joined.size() > kMaxTemplateArguments ? "<...>" : "<" + joined + ">";
        i = close + 1;
    }
    return out;
}

}  // namespace

QualifiedName split_function_name(std::string_view signature) {
    return from_parts(function_name_parts(signature));
}

QualifiedName split_type_name(std::string_view type_name) {
    std::string text(trim(type_name));
    std::vector<std::string> parts;
    for (std::string_view part : split_outside_brackets(text, mask_operators(text), "::")) {
        parts.emplace_back(part);
    }
    return from_parts(std::move(parts));
}

std::string readable_function_name(std::string_view signature) {
    std::vector<std::string> parts = function_name_parts(signature);
    std::string name;
    size_t lambda = 0;
    while (lambda < parts.size() && !is_lambda(parts[lambda])) ++lambda;
    if (lambda < parts.size()) {
        std::string enclosing = joined_scope_names(parts, lambda);
        name = enclosing.empty() ? "lambda" : "lambda in " + enclosing;
    } else {
        name = joined_scope_names(parts, parts.size());
    }
    // The standard library's spellings as a person writes them.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kAliases = {{
        {"__cxx11::", ""},
        {"(anonymous namespace)::", ""},
        {"{anonymous}::", ""},
        {"std::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string"},
        {"std::basic_string_view<char, std::char_traits<char> >", "std::string_view"},
        {"std::basic_ostream<char, std::char_traits<char> >", "std::ostream"},
        {"std::basic_istream<char, std::char_traits<char> >", "std::istream"},
        {"std::__exception_ptr::exception_ptr", "std::exception_ptr"},
    }};
    for (const auto& [from, to] : kAliases) replace_all(name, from, to);
    return shorten_template_arguments(name);
}

}  // namespace Core::Inspect
