/*
 * Turns a tree of values into YAML text. YamlFormatter holds the checked settings, and dumps()
 * hands them to a fresh Writer, which walks the tree recursively and appends to out_. Indent 0
 * selects flow layout, a larger one block layout. Each scalar is first offered to text_of(): if it
 * has a text form, text_scalar() picks plain, single or double quotes; otherwise non_text() spells
 * it or throws. Confidential markers are taken off level by level, and stored end-of-line comments
 * are written along the way.
 */
#include "Core/Yaml/yaml_formatter.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "Core/TextTools/detail/unicode.hpp"
#include "Core/Yaml/commented.hpp"
#include "Core/Yaml/core_schema.hpp"
#include "Core/class_name.hpp"
#include "Core/error.hpp"
#include "Core/uuid.hpp"

namespace Core::Yaml {
namespace {

using TextTools::decode_utf8;

// Longer implicit keys are not allowed (readers refuse them in flow
// mappings too).
constexpr size_t MAX_IMPLICIT_KEY = 1024;

/// Characters that single quotes cannot carry as they are: line breaks,
/// control characters, characters YAML does not allow in a stream, the
/// byte-order mark, and bytes that are not UTF-8 (code point -1).
bool needs_escape(int32_t cp) {
    // Tab is the one control character let through, as single quotes can hold it; plain_allowed()
    // refuses it separately. The highest code point matched is 0xffff, so four hex digits suffice
    // for an escape.
    return cp < 0 || (cp < 0x20 && cp != '\t') || cp == 0x7f || (cp >= 0x80 && cp <= 0x9f) ||
           cp == 0x2028 || cp == 0x2029 || cp == 0xfeff || cp == 0xfffe || cp == 0xffff;
}

bool has_escapes(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto d = decode_utf8(s, i);
        if (needs_escape(d.code_point)) return true;
        // The walk goes by decoded characters, not bytes, and relies on a length of at least 1 for
        // invalid bytes too.
        i += d.length;
    }
    return false;
}

void append_hex_escape(std::string& out, char kind, uint32_t value, int digits) {
    char buf[16];
    // `digits` is a minimum width filled with zeros: value 0x7f with kind 'x' and 2 digits gives
    // \x7F.
    std::snprintf(buf, sizeof buf, "\\%c%0*X", kind, digits, static_cast<unsigned>(value));
    out += buf;
}

/// `s` in double quotes with YAML escapes.
std::string double_quoted(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        auto d = decode_utf8(s, i);
        int32_t cp = d.code_point;
        switch (cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\0':
                out += "\\0";
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\v':
                out += "\\v";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case 0x1b:
                out += "\\e";
                break;
            case 0x2028:
                out += "\\L";
                break;
            case 0x2029:
                out += "\\P";
                break;
            default:
                if (cp < 0) {
                    // There is no code point to write, so the raw byte is used. The cast to
                    // unsigned char keeps a byte such as 0xff from being sign-extended to eight
                    // hex digits.
                    append_hex_escape(out, 'x', static_cast<unsigned char>(s[i]), 2);
                } else if (needs_escape(cp)) {
                    if (cp < 0x100) {
                        append_hex_escape(out, 'x', static_cast<uint32_t>(cp), 2);
                    } else {
                        append_hex_escape(out, 'u', static_cast<uint32_t>(cp), 4);
                    }
                } else {
                    out.append(s.substr(i, d.length));
                }
        }
        i += d.length;
    }
    out += '"';
    return out;
}

std::string single_quoted(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        out += c;
        // Doubling is the only escape single quotes have: it's becomes 'it''s'. Texts with line
        // breaks or control characters must not come here; text_scalar() sends them to
        // double_quoted().
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

bool is_flow_indicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

/// Whether a YAML 1.1 reader would take the plain text for something other
/// than a text (booleans and numbers of its wider set, timestamps, merge
/// and value keys). Errs on the side of quoting.
bool special_in_yaml_1_1(std::string_view s) {
    // Matched as whole words only, so "no" gets quotes while "nothing" does not.
    static constexpr std::string_view WORDS[] = {"y",  "Y",   "yes", "Yes", "YES", "n",
                                                 "N",  "no",  "No",  "NO",  "on",  "On",
                                                 "ON", "off", "Off", "OFF", "<<",  "="};
    for (std::string_view w : WORDS) {
        if (s == w) return true;
    }
    std::string_view body = s;
    // Past an optional sign, only a digit or "." can begin a number or timestamp, so "-x" and a
    // lone "+" are left as texts.
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    if (body.empty() || !((body[0] >= '0' && body[0] <= '9') || body[0] == '.')) return false;
    // A timestamp: four digits and a hyphen.
    if (body.size() >= 5 && body[4] == '-' &&
        body.substr(0, 4).find_first_not_of("0123456789") == std::string_view::npos) {
        // This must come before the loop below: "2024-01-01 10:00" holds a space, which the loop
        // would take as proof of an ordinary text.
        return true;
    }
    // Digits, letters and . _ : + - only: numbers in any of YAML 1.1's forms.
    for (char c : body) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // "1_000", "0x1F" and "1:30" pass every character and count as special, as does "12abc",
        // which costs only needless quotes. "10 apples" leaves here because of its space.
        if (!alnum && c != '.' && c != '_' && c != ':' && c != '+' && c != '-') return false;
    }
    return true;
}

/// Whether `s` may be written as a plain scalar and reads back as the same
/// text.
bool plain_allowed(std::string_view s, bool flow) {
    if (s.empty() || has_escapes(s)) return false;
    if (s.find('\t') != std::string_view::npos) return false;
    // Readers drop blanks around a plain scalar, so these would be lost.
    if (s.front() == ' ' || s.back() == ' ') return false;
    char first = s.front();
    if (std::string_view(",[]{}#&*!|>'\"%@`").find(first) != std::string_view::npos) return false;
    // A leading "?" or ":" and any "?" in flow context confuse some readers.
    if (first == '?' || first == ':') return false;
    // "-" alone and "- a" would read as a sequence entry, while "-a" is an ordinary text.
    if (first == '-' && (s.size() == 1 || s[1] == ' ' || (flow && is_flow_indicator(s[1])))) {
        return false;
    }
    // ": " or a final ":" would make the text a key, and " #" would start a comment. "a:b" and
    // "a#b" pass.
    if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos ||
        s.back() == ':') {
        return false;
    }
    if (flow && s.find_first_of(",[]{}?") != std::string_view::npos) return false;
    // At the start of a line these could be taken for document markers; texts that merely begin
    // with them, such as "---x", are refused too.
    if (s.starts_with("---") || s.starts_with("...")) return false;
    // The texts "12" and "true" need quotes, or they would come back as a number and a boolean.
    return core_type(s) == CoreType::Str && !special_in_yaml_1_1(s);
}

std::string float_text(double d) {
    // Handled first because YAML has its own spellings for these values.
    if (std::isnan(d)) return ".nan";
    if (std::isinf(d)) return d < 0 ? "-.inf" : ".inf";
    std::string text = to_string(Value(d));
    // "1e+16" reads as a float in YAML 1.2 only; "1.0e+16" in 1.1 as well.
    size_t e = text.find('e');
    if (e != std::string::npos && text.find('.') == std::string::npos) text.insert(e, ".0");
    return text;
}

// Being noreturn, it lets non_text() end in this call without a return value.
[[noreturn]] void cannot_represent(const Value& v) {
    throw Error("Cannot represent " + class_name(v) + " object: " + repr(v));
}

/// A value without its confidential marker, kept in `holder` when a copy is
/// needed.
const Value& plain_value(const Value& v, Value& holder) {
    // The result refers either to `v` or to `holder`, so both must outlive its use. Only this
    // value's own marker is dealt with; the Writer calls this again for each key, item and mapping
    // value.
    if (!v.is_confidential()) return v;
    holder = v.without_confidential();
    return holder;
}

/// The text that a value is written as when it is written as text: the text
/// itself, a path's text, a decimal's digits, a UUID's hyphenated form (made
/// in `holder`).
const std::string* text_of(const Value& v, std::string& holder) {
    // The pointer leads into `v` or `holder` and lasts only as long as they do. Null means the
    // value has no text form and belongs to non_text(). A decimal 1.5 is written as '1.5' even
    // without quote_values, since plain_allowed() refuses texts that look like numbers.
    switch (v.kind()) {
        case ValueKind::Text:
            return &v.as_text();
        case ValueKind::Path:
            return &v.as_path().text;
        case ValueKind::Decimal:
            return &v.as_decimal().text;
        case ValueKind::Uuid:
            holder = uuid_text(v.as_uuid());
            return &holder;
        default:
            return nullptr;
    }
}

// Tells what needs lines of its own in block layout. Empty containers are not nested: they are
// written as {} or [] behind the key or dash.
bool is_nested(const Value& v) {
    return (v.is_mapping() && !v.as_mapping().empty()) ||
           (v.is_sequence() && !v.as_sequence().empty());
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

/// A comment line with what would break it escaped as text.
std::string visible(std::string_view line) {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        auto d = decode_utf8(line, i);
        if (needs_escape(d.code_point)) {
            if (d.code_point < 0) {
                append_hex_escape(out, 'x', static_cast<unsigned char>(line[i]), 2);
            } else {
                append_hex_escape(out, d.code_point < 0x100 ? 'x' : 'u',
                                  static_cast<uint32_t>(d.code_point),
                                  d.code_point < 0x100 ? 2 : 4);
            }
        } else {
            out.append(line.substr(i, d.length));
        }
        i += d.length;
    }
    while (!out.empty() && is_blank(out.back())) out.pop_back();
    return out;
}

// Builds the text of one value. All methods append to out_, which write() moves out at the end, so
// each Writer is used once.
class Writer {
  public:
    // The cast to size_t relies on the YamlFormatter constructor having refused a negative indent.
    explicit Writer(const YamlFormatter& settings)
        : indent_(static_cast<size_t>(settings.indent())),
          quote_keys_(settings.quote_keys()),
          quote_values_(settings.quote_values()) {}

    std::string write(const Value& obj) {
        Value holder;
        const Value& v = plain_value(obj, holder);
        if (indent_ == 0) {
            flow_node(v);
        } else if (v.is_mapping() && !v.as_mapping().empty()) {
            block_mapping(v.as_mapping(), 0);
            // Block entries end with their own line break, so this returns before the one added
            // below for flow text and single values.
            return std::move(out_);
        } else if (v.is_sequence() && !v.as_sequence().empty()) {
            block_sequence(v.as_sequence(), 0);
            return std::move(out_);
        } else {
            out_ += inline_value(v, false);
        }
        out_ += '\n';
        return std::move(out_);
    }

  private:
    void spaces(size_t n) { out_.append(n, ' '); }

    std::string text_scalar(std::string_view s, bool quote, bool flow) const {
        // Escapes come first because neither plain nor single-quoted form can carry such
        // characters: a text with a line break gets double quotes whatever the settings say.
        if (has_escapes(s)) return double_quoted(s);
        if (!quote && plain_allowed(s, flow)) return std::string(s);
        return single_quoted(s);
    }

    /// A scalar or an empty container, as it stands after "key: " or "- ".
    std::string inline_value(const Value& v, bool flow) const {
        std::string holder;
        if (const std::string* text = text_of(v, holder))
            return text_scalar(*text, quote_values_, flow);
        return non_text(v);
    }

    std::string key_text(const Value& key, bool flow) const {
        Value holder;
        const Value& k = plain_value(key, holder);
        std::string text_holder;
        if (const std::string* text = text_of(k, text_holder))
            return text_scalar(*text, quote_keys_, flow);
        return non_text(k);
    }

    std::string non_text(const Value& v) const {
        switch (v.kind()) {
            case ValueKind::Null:
                return "null";
            case ValueKind::Bool:
                return v.as_bool() ? "true" : "false";
            case ValueKind::Int:
                return std::to_string(v.as_int());
            case ValueKind::Float:
                return float_text(v.as_float());
            case ValueKind::Date:
            case ValueKind::DateTime:
                return to_string(v);
            case ValueKind::Mapping:
                if (v.as_mapping().empty()) return "{}";
                break;
            case ValueKind::Sequence:
                if (v.as_sequence().empty()) return "[]";
                break;
            default:
                break;
        }
        // Reached by kinds without a case and by non-empty containers, which the callers are meant
        // to write through the block or flow methods.
        cannot_represent(v);
    }

    void block_mapping(const Mapping& m, size_t column) {
        for (const auto& [key, value] : m) {
            Value holder;
            // `v` may refer to `holder`, so the holder is declared inside the loop and lives until
            // the entry is written.
            const Value& v = plain_value(value, holder);
            std::string k = key_text(key, false);
            spaces(column);
            // The size is that of the key as written, quotes included, and in bytes. Bytes are
            // never fewer than characters, so a key near the limit gets the explicit form "? key"
            // with ":" on the next line rather than being too long.
            if (k.size() > MAX_IMPLICIT_KEY) {
                out_ += "? " + k + "\n";
                spaces(column);
                out_ += ':';
            } else {
                out_ += k + ":";
            }
            const std::string* comment = eol_comment(m, key);
            if (is_nested(v)) {
                // The comment has to go before the line break, next to the key, because the nested
                // lines follow. With indent 4, {"a": {"b": 1}} gives "a:" and then "b: 1" four
                // columns further in.
                write_comment(comment, column);
                out_ += '\n';
                block_node(v, column + indent_);
            } else {
                out_ += ' ' + inline_value(v, false);
                write_comment(comment, column);
                out_ += '\n';
            }
        }
    }

    void block_sequence(const Sequence& s, size_t dash_column) {
        for (size_t i = 0; i < s.size(); ++i) {
            Value holder;
            const Value& v = plain_value(s[i], holder);
            spaces(dash_column);
            out_ += '-';
            const std::string* comment = eol_comment(s, i);
            if (is_nested(v)) {
                write_comment(comment, dash_column);
                out_ += '\n';
                // The item's content column; a nested sequence puts its dashes there.
                if (v.is_mapping()) {
                    // The step is 2, the width of "- ", whatever the indent setting. The dash
                    // stands alone on its line: [[1]] gives "-" and below it "  - 1".
                    block_mapping(v.as_mapping(), dash_column + 2);
                } else {
                    block_sequence(v.as_sequence(), dash_column + 2);
                }
            } else {
                out_ += ' ' + inline_value(v, false);
                write_comment(comment, dash_column);
                out_ += '\n';
            }
        }
    }

    /// A non-empty mapping or sequence under a key at `column` - indent.
    void block_node(const Value& v, size_t column) {
        if (v.is_mapping()) {
            block_mapping(v.as_mapping(), column);
        } else {
            block_sequence(v.as_sequence(), column);
        }
    }

    // Writes a value and all below it without line breaks of its own, such as {a: [1, 2]}; only
    // comments bring breaks in.
    void flow_node(const Value& v) {
        if (v.is_mapping()) {
            const Mapping& m = v.as_mapping();
            out_ += '{';
            size_t i = 0;
            for (const auto& [key, value] : m) {
                Value holder;
                std::string k = key_text(key, true);
                // "? " marks the long key as explicit, which lifts the length limit; unlike in
                // block layout, its ":" stays on the same line.
                if (k.size() > MAX_IMPLICIT_KEY) out_ += "? ";
                out_ += k + ": ";
                flow_node(plain_value(value, holder));
                // `i` counts entries because the loop has no index; when it reaches the size, this
                // was the last entry and no comma follows.
                flow_separator(eol_comment(m, key), ++i == m.size());
            }
            out_ += '}';
        } else if (v.is_sequence()) {
            const Sequence& s = v.as_sequence();
            out_ += '[';
            for (size_t i = 0; i < s.size(); ++i) {
                Value holder;
                flow_node(plain_value(s[i], holder));
                flow_separator(eol_comment(s, i), i + 1 == s.size());
            }
            out_ += ']';
        } else {
            out_ += inline_value(v, true);
        }
    }

    /// What follows an entry or item in flow layout: ", " between entries;
    /// with a comment, the comment and a line break.
    void flow_separator(const std::string* comment, bool last) {
        // The comma must come before the comment, which would otherwise swallow it: items 1 and 2
        // with the comment "x" on the first give "[1, # x", a line break and "2]".
        if (!last) out_ += ',';
        if (comment) {
            write_comment(comment, 0);
            // Needed after the last entry as well, or the closing bracket would become part of the
            // comment.
            out_ += '\n';
        } else if (!last) {
            out_ += ' ';
        }
    }

    /// Writes a stored end-of-line comment after the value.
    void write_comment(const std::string* stored, size_t column) {
        // Null means there is no comment. A stored text of several lines becomes several comment
        // lines, the later ones indented to `column`: "a\nb" at column 2 gives " # a" and then "
        // # b". The final line break is left to the caller.
        if (!stored) return;
        std::string_view rest = *stored;
        bool first = true;
        while (true) {
            size_t end = rest.find_first_of("\r\n");
            std::string line = visible(rest.substr(0, end));
            std::string_view body = line;
            while (!body.empty() && is_blank(body.front())) body.remove_prefix(1);
            if (!body.empty()) {
                if (!first) {
                    spaces(column);
                } else if (body.size() == line.size()) {
                    // A "#" starts a comment only after a blank, so one is added when the stored
                    // text brings none; otherwise its own leading blanks are kept.
                    out_ += ' ';
                } else {
                    out_ += line.substr(0, line.size() - body.size());
                }
                // Every non-empty line needs its own "#", or it would be read as YAML content.
                if (!body.starts_with('#')) out_ += "# ";
                out_ += body;
            }
            if (end == std::string_view::npos) break;
            // "\r\n" is one break; counting it as two would put an empty line between the comment
            // lines.
            size_t length = rest.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            rest.remove_prefix(end + length);
            out_ += '\n';
            first = false;
        }
    }

    size_t indent_;
    bool quote_keys_;
    bool quote_values_;
    std::string out_;
};

}  // namespace

YamlFormatter::YamlFormatter(int indent, bool quote_keys, bool quote_values)
    : indent_(indent), quote_keys_(quote_keys), quote_values_(quote_values) {
    // Zero is allowed and selects flow layout in Writer::write().
    if (indent < 0) throw ValueError("indent must not be negative: " + std::to_string(indent));
}

// A new Writer for each call keeps the formatter unchanged, so it can be used again.
std::string YamlFormatter::dumps(const Value& obj) const { return Writer(*this).write(obj); }

YamlFormatter yaml_formatter(std::optional<int> indent, bool quote_keys, bool quote_values) {
    // Without an indent the step is 4; an explicit 0 is kept, since value_or() replaces only a
    // missing value.
    return YamlFormatter(indent.value_or(4), quote_keys, quote_values);
}

}  // namespace Core::Yaml
