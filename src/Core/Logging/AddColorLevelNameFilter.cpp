/*
 * Stores a formatted, coloured copy of a record's level name in a field of that record. The filter
 * first places the name into the format, padding included, and then wraps the words of the result
 * in the style chosen by the level number. In that order the escape codes never count towards the
 * width. Levels without a style still get the formatted text, uncoloured.
 */
#include "Core/Logging/AddColorLevelNameFilter.hpp"

#include "Core/Logging/levels.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/TextTools/colored.hpp"
#include "Core/TextTools/utf8.hpp"
#include "Core/error.hpp"

namespace Core::Logging {

namespace {

/// `format` with each "{}" (or "{0}", optionally with ":[[fill]align]width")
/// replaced by `name`; "{{" and "}}" stand for braces.
std::string place_name(std::string_view format, std::string_view name) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are consumed as a pair before a field is looked for; a single "}" outside
        // a field is copied as it stands.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        size_t close = format.find('}', i);
        if (close == std::string_view::npos)
            throw ValueError("Single '{' encountered in format string");
        std::string_view field = format.substr(i + 1, close - i - 1);
        i = close;
        if (field.starts_with('0')) field.remove_prefix(1);
        char fill = ' ', align = '<';
        size_t width = 0;
        if (field.starts_with(':')) {
            std::string_view spec = field.substr(1);
            auto is_align = [](char a) { return a == '<' || a == '>' || a == '^'; };
            // The second character is tested first, so an alignment sign can itself be the fill.
            // For "*^9" and "INFO" the pad is 5, split 2 before and 3 after: "**INFO***".
            if (spec.size() >= 2 && is_align(spec[1])) {
                fill = spec[0];
                align = spec[1];
                spec.remove_prefix(2);
            } else if (!spec.empty() && is_align(spec[0])) {
                align = spec[0];
                spec.remove_prefix(1);
            }
            for (char d : spec) {
                if (d < '0' || d > '9')
                    throw ValueError("Invalid format specifier " + repr(field.substr(1)));
                width = width * 10 + static_cast<size_t>(d - '0');
            }
        } else if (!field.empty()) {
            throw ValueError("the level name format takes only '{}', not " + repr(field));
        }
        size_t length = TextTools::char_count(name);
        size_t pad = width > length ? width - length : 0;
        size_t before = align == '>' ? pad : align == '^' ? pad / 2 : 0;
        out.append(before, fill);
        out += name;
        out.append(pad - before, fill);
    }
    return out;
}

// Bytes from 0x80 up count as word characters, so escape codes never split a multi-byte UTF-8
// character.
bool is_word_char(unsigned char c) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c >= 0x80;
}

std::string critical_style(std::string_view word) {
    std::string s = "\x1b[37m\x1b[41m";
    s += word;
    s += "\x1b[0m";
    return s;
}

/// Each run of word characters of `text` in the style; the rest stays plain.
template <class Style>
std::string color_words(std::string_view text, Style style) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        // The first byte decides the kind of run, so the inner loop takes at least one byte and
        // the outer loop ends. "[ERROR]" gives three runs, with only the middle one styled.
        bool word = is_word_char(static_cast<unsigned char>(text[i]));
        while (i < text.size() && is_word_char(static_cast<unsigned char>(text[i])) == word) ++i;
        if (word)
            out += style(text.substr(start, i - start));
        else
            out += text.substr(start, i - start);
    }
    return out;
}

}  // namespace

// The format is not checked here; a malformed one throws ValueError from `filter`, when a record
// arrives.
AddColorLevelNameFilter::AddColorLevelNameFilter(std::string record_field, std::string format,
                                                 std::string name)
    : Filter(std::move(name)), record_field_(std::move(record_field)), format_(std::move(format)) {}

bool AddColorLevelNameFilter::filter(LogRecord& record) const {
    // A plain "{}" needs no parsing and takes the name directly.
    std::string text =
        format_ == "{}" ? std::string(record.levelname) : place_name(format_, record.levelname);
    switch (record.levelno) {
        case ERROR:
            text = color_words(text, TextTools::red);
            break;
        case WARNING:
            text = color_words(text, TextTools::yellow);
            break;
        case DEBUG:
            text = color_words(text, TextTools::dark_cyan);
            break;
        case CRITICAL:
            text = color_words(text, critical_style);
            break;
        default:
            break;
    }
    // Returning true in every case keeps the record; this filter only adds to it.
    record.set_field(record_field_, Value(std::move(text)));
    return true;
}

}  // namespace Core::Logging
