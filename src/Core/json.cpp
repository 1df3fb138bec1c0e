/*
 * Turns a Value tree into JSON text. dumps sets up a Writer, which walks the tree recursively and
 * appends to a single string; the nesting level passed down the calls decides the indentation.
 * Kinds that the Writer has no case for go to the encoder, which either appends their text to the
 * same string or throws. dump sends the finished text to a stream.
 */
#include "Core/json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/TextTools/utf8.hpp"
#include "Core/iso_datetime.hpp"
#include "Core/uuid.hpp"

namespace Core::json {

namespace {

const char* const HEX_DIGITS = "0123456789abcdef";

void append_u_escape(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += HEX_DIGITS[(unit >> shift) & 0xf];
}

/// `text` as a JSON string: quotes, backslashes and control characters
/// escaped; with `ensure_ascii` also DEL and everything outside ASCII.
void append_string(std::string& out, std::string_view text, bool ensure_ascii) {
    out += '"';
    // The header has no increment because the step varies: one byte for ASCII, the length of the
    // decoded sequence otherwise.
    for (size_t pos = 0; pos < text.size();) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test
        // below.
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                default:
                    if (c < 0x20 || (c == 0x7f && ensure_ascii)) {
                        append_u_escape(out, c);
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++pos;
            continue;
        }
        const auto [cp, len] = TextTools::decode_utf8(text, pos);
        // Must come before the casts to unsigned below, which would turn a negative result into a
        // huge code point. It applies without ensure_ascii as well, so invalid bytes are not
        // copied through.
        if (cp < 0) throw ValueError("text is not valid UTF-8: " + repr(text));
        if (!ensure_ascii) {
            out.append(text.substr(pos, len));
        } else if (cp < 0x10000) {
            append_u_escape(out, static_cast<unsigned>(cp));
        } else {
            // Code points above 0xffff need a surrogate pair. For U+1F600, v is 0xf600; its upper
            // bits give 0xd83d and its low ten bits 0xde00.
            const auto v = static_cast<unsigned>(cp) - 0x10000;
            append_u_escape(out, 0xd800 | (v >> 10));
            append_u_escape(out, 0xdc00 | (v & 0x3ff));
        }
        pos += len;
    }
    out += '"';
}

// The words for NaN and the infinities lie outside the JSON number grammar, so a strict parser
// refuses them.
std::string float_text(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
    return to_string(Value(d));
}

/// Whether `text` follows the JSON number grammar.
bool is_json_number(std::string_view text) {
    // The checks below share this position and move it forward; the text is a number only if they
    // consume all of it.
    size_t i = 0;
    // Skips a run of digits and tells whether there was at least one.
    auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    // A leading zero must stand alone. In "012" the position stops at 1, no later part matches,
    // and the final length test fails; "0.5" goes on to the fraction.
    if (i < text.size() && text[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

// Serves one document: the text collects in out, which is not cleared between calls to write.
class Writer {
  public:
    // No indent becomes -1 and gives one line. A negative indent is raised to 0, which still
    // breaks lines but adds no spaces.
    Writer(const DumpSettings& settings, const JsonEncoder& encoder)
        : indent_(settings.indent ? std::max(0, *settings.indent) : -1),
          ensure_ascii_(settings.ensure_ascii),
          encoder_(encoder) {}

    // The level is the depth of v itself: 0 for the root, one more for each container around it.
    void write(const Value& v, int level) {
        switch (v.kind()) {
            case ValueKind::Null:
                out += "null";
                break;
            case ValueKind::Bool:
                out += v.as_bool() ? "true" : "false";
                break;
            case ValueKind::Int:
                out += std::to_string(v.as_int());
                break;
            case ValueKind::Float:
                out += float_text(v.as_float());
                break;
            case ValueKind::Text:
                append_string(out, v.as_text(), ensure_ascii_);
                break;
            case ValueKind::Path:
                append_string(out, v.as_path().text, ensure_ascii_);
                break;
            case ValueKind::Date:
                out += '"' + iso_date(v.as_date()) + '"';
                break;
            case ValueKind::DateTime:
                out += '"' + iso_datetime(v.as_datetime(), 'T') + '"';
                break;
            case ValueKind::Uuid:
                out += '"' + uuid_text(v.as_uuid()) + '"';
                break;
            case ValueKind::Mapping:
                write_mapping(v.as_mapping(), level);
                break;
            case ValueKind::Sequence:
                write_sequence(v.as_sequence(), level);
                break;
            default:
                // The encoder gets the output but not the level, so it cannot match the
                // indentation of what surrounds the value.
                encoder_.encode_other(v, out);
        }
    }

    std::string out;

  private:
    // Called before each item. On one line the comma carries the space; with indentation a line
    // break follows instead. With indent 2 at level 1, the second item is preceded by a comma, a
    // line break and two spaces.
    void separate(bool first, int level) {
        if (!first) out += indent_ < 0 ? ", " : ",";
        if (indent_ >= 0) {
            out += '\n';
            out.append(static_cast<size_t>(indent_) * static_cast<size_t>(level), ' ');
        }
    }

    // Passing true leaves out the comma, so the bracket gets its own line at the container's
    // level.
    void close(char bracket, int level) {
        if (indent_ >= 0) separate(true, level);
        out += bracket;
    }

    void write_mapping(const Mapping& m, int level) {
        // Without this early return, close would put a line break between the two brackets when
        // indenting.
        if (m.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, value] : m) {
            separate(first, level + 1);
            first = false;
            append_string(out, key_text(key), ensure_ascii_);
            out += ": ";
            write(value, level + 1);
        }
        close('}', level);
    }

    void write_sequence(const Sequence& s, int level) {
        if (s.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const Value& item : s) {
            separate(first, level + 1);
            first = false;
            write(item, level + 1);
        }
        close(']', level);
    }

    // JSON keys must be strings, so scalar keys become text here and append_string quotes them:
    // the integer 1 gives "1". Other kinds throw, decimals included, without the encoder being
    // asked.
    static std::string key_text(const Value& key) {
        switch (key.kind()) {
            case ValueKind::Text:
                return key.as_text();
            case ValueKind::Path:
                return key.as_path().text;
            case ValueKind::Date:
                return iso_date(key.as_date());
            case ValueKind::DateTime:
                return iso_datetime(key.as_datetime(), 'T');
            case ValueKind::Uuid:
                return uuid_text(key.as_uuid());
            case ValueKind::Null:
                return "null";
            case ValueKind::Bool:
                return key.as_bool() ? "true" : "false";
            case ValueKind::Int:
                return std::to_string(key.as_int());
            case ValueKind::Float:
                return float_text(key.as_float());
            default:
                throw TypeError("keys must be str, int, float, bool or None, not " +
                                type_name(key));
        }
    }

    int indent_;  // -1: one line
    bool ensure_ascii_;
    // Held by reference, so the encoder must outlive the Writer.
    const JsonEncoder& encoder_;
};

}  // namespace

// The base refuses every value. An override appends complete JSON text for the kinds it supports
// and can call this for the rest.
void JsonEncoder::encode_other(const Value& value, std::string&) const {
    throw TypeError("Object of type " + type_name(value) + " is not JSON serializable");
}

void DecimalJsonEncoder::encode_other(const Value& value, std::string& out) const {
    if (!value.is_decimal()) {
        JsonEncoder::encode_other(value, out);
        return;
    }
    const std::string& text = value.as_decimal().text;
    // The text goes out unquoted, so anything but a number or the three words that float_text also
    // writes would break the document.
    if (!is_json_number(text) && text != "NaN" && text != "Infinity" && text != "-Infinity") {
        throw ValueError("Decimal text " + repr(text) + " is not a number");
    }
    // Copied as it stands, without passing through a double, so "1.10" keeps its last zero.
    out += text;
}

std::string dumps(const Value& obj, const DumpSettings& settings) {
    static const DecimalJsonEncoder default_encoder;
    Writer writer(settings, settings.encoder ? *settings.encoder : default_encoder);
    writer.write(obj, 0);
    // out is a member, not a local variable, so without std::move it would be copied.
    return std::move(writer.out);
}

void dump(const Value& obj, std::ostream& stream, const DumpSettings& settings) {
    // The text is complete before the first write, so when dumps throws, nothing has reached the
    // stream.
    stream << dumps(obj, settings);
}

}  // namespace Core::json
