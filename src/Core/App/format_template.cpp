/*
 * Expands brace templates and formats single values by their specs. format_template hands the
 * template to a TemplateFormatter, which copies literal text, cuts out each field, fetches its
 * argument, expands fields nested in the spec and calls format_value. There parse_spec turns the
 * spec into a Spec, and the value's kind picks format_text, format_int or format_float. The two
 * number formatters keep the sign and base prefix in a lead apart from the digits, so that
 * apply_grouping and then pad can put zeros between them. Grouping comes before padding, as
 * separators count towards the width.
 */
#include "Core/App/format_template.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "Core/TextTools/utf8.hpp"
#include "Core/error.hpp"

namespace Core::App {
namespace {

// Nested fields may appear in a format specifier, but not in one nested there.
constexpr int MAX_NESTING = 2;

bool is_align(char c) { return c == '<' || c == '>' || c == '^' || c == '='; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A parsed format specifier.
struct Spec {
    std::string text;  // as written, for messages
    // A string rather than a char, as the fill may be a character of several bytes in UTF-8.
    std::string fill = " ";
    bool fill_given = false;
    // 0 in this and the other char fields means not given; the default alignment depends on the
    // kind of value.
    char align = 0;
    char sign = 0;
    bool alternate = false;
    bool zero = false;  // '0' before the width
    size_t width = 0;
    char grouping = 0;
    std::optional<int> precision;
    char type = 0;
};

std::string type_message(const Spec& spec, const Value& value) {
    return "Invalid format specifier '" + spec.text + "' for object of type '" + type_name(value) +
           "'";
}

// Reads the run of digits at `pos` and moves `pos` past it. The caller makes sure that a digit
// stands there, since an empty run makes from_chars fail and ends in the same error as a number
// above 1,000,000. That bound also keeps the cast of a precision to int in range.
size_t parse_count(std::string_view spec, size_t& pos) {
    const size_t start = pos;
    while (pos < spec.size() && is_digit(spec[pos])) ++pos;
    size_t value = 0;
    auto [end, ec] = std::from_chars(spec.data() + start, spec.data() + pos, value);
    if (ec != std::errc{} || value > 1'000'000) {
        throw ValueError("Too many decimal digits in format string");
    }
    (void)end;
    return value;
}

Spec parse_spec(std::string_view text, const Value& value) {
    Spec spec;
    spec.text = std::string(text);
    size_t pos = 0;
    if (!text.empty()) {
        // The fill is tried first, by looking for an alignment character after the first whole
        // character: "<<5" is fill "<" with left alignment, while in ">5" the second character is
        // a digit, so ">" itself is the alignment.
        const size_t first = TextTools::decode_utf8(text, 0).length;
        if (first < text.size() && is_align(text[first])) {
            spec.fill = std::string(text.substr(0, first));
            spec.fill_given = true;
            spec.align = text[first];
            pos = first + 1;
        } else if (is_align(text[0])) {
            spec.align = text[0];
            pos = 1;
        }
    }
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-' || text[pos] == ' ')) {
        spec.sign = text[pos++];
    }
    if (pos < text.size() && text[pos] == '#') {
        spec.alternate = true;
        ++pos;
    }
    // The zero flag is taken before the width, so "08" is the flag and width 8, and a lone "0" is
    // the flag with width 0.
    if (pos < text.size() && text[pos] == '0') {
        // Zero padding: '0' fill unless one is given.
        if (!spec.fill_given) spec.fill = "0";
        spec.zero = true;
        ++pos;
    }
    if (pos < text.size() && is_digit(text[pos])) spec.width = parse_count(text, pos);
    if (pos < text.size() && (text[pos] == ',' || text[pos] == '_')) spec.grouping = text[pos++];
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (pos >= text.size() || !is_digit(text[pos])) {
            throw ValueError("Format specifier missing precision");
        }
        spec.precision = static_cast<int>(parse_count(text, pos));
    }
    if (pos < text.size()) spec.type = text[pos++];
    if (pos != text.size()) throw ValueError(type_message(spec, value));
    return spec;
}

// The alignment of a number: zero padding goes after the sign unless an
// alignment is given.
char number_align(const Spec& spec) {
    if (spec.align) return spec.align;
    return spec.zero ? '=' : '>';
}

// `body` padded to the field's width; `lead` (sign and base prefix) goes
// before the fill for '=' alignment.
std::string pad(const Spec& spec, std::string lead, std::string body, char align) {
    const size_t length = TextTools::char_count(lead) + TextTools::char_count(body);
    if (length >= spec.width) return lead + body;
    const size_t missing = spec.width - length;
    auto fill = [&](size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) out += spec.fill;
        return out;
    };
    switch (align) {
        case '<':
            return lead + body + fill(missing);
        case '^':
            // An odd remainder goes to the right: "abc" in width 6 gets one fill before and two
            // after.
            return fill(missing / 2) + lead + body + fill(missing - missing / 2);
        case '=':
            return lead + fill(missing) + body;
        default:
            return fill(missing) + lead + body;
    }
}

// `digits` with a separator every `every` digits from the right.
std::string group_digits(std::string_view digits, char separator, size_t every) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // The distance to the right end decides, so the first group may be short: seven digits in
        // groups of three get separators before indexes 1 and 4, as in "1,234,567".
        if (i > 0 && (digits.size() - i) % every == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The leading run of digits of `body` grouped; with zero padding the zeros
// are grouped too, as they become part of the number.
std::string apply_grouping(const Spec& spec, const std::string& lead, std::string body,
                           size_t every) {
    if (spec.grouping == 0) return body;
    // Groups of four are those of binary, octal and hexadecimal digits.
    auto in_number = [every](char c) {
        return is_digit(c) || (every == 4 && std::isxdigit(static_cast<unsigned char>(c)));
    };
    size_t run = 0;
    while (run < body.size() && in_number(body[run])) ++run;
    std::string digits = body.substr(0, run);
    const std::string rest = body.substr(run);
    // Lead and rest are checked against the width first, as the subtraction below is unsigned and
    // would wrap.
    if (spec.fill == "0" && number_align(spec) == '=' && lead.size() + rest.size() < spec.width) {
        // As few leading zeros as make the grouped digits fill the width (a
        // group is never left to start with a separator), found at once:
        // adding them one by one took time quadratic in the width.
        const size_t wanted = spec.width - lead.size() - rest.size();
        auto grouped_length = [every](size_t n) { return n == 0 ? 0 : n + (n - 1) / every; };
        // Starts from an estimate and corrects it by single steps. For 1234 in width 8 with groups
        // of three, it begins at 8 - 8 / 4 = 6 digits, which take only 7 places; 7 digits take 9,
        // so the result is "0,001,234", one wider than asked because ",001,234" may not stand.
        size_t count = std::max(digits.size(), wanted - wanted / (every + 1));
        while (count > digits.size() && grouped_length(count - 1) >= wanted) --count;
        while (grouped_length(count) < wanted) ++count;
        digits.insert(0, count - digits.size(), '0');
    }
    return group_digits(digits, spec.grouping, every) + rest;
}

std::string sign_text(const Spec& spec, bool negative) {
    if (negative) return "-";
    if (spec.sign == '+') return "+";
    if (spec.sign == ' ') return " ";
    return "";
}

// Options that only make sense for numbers are refused instead of ignored; the zero flag is let
// through and merely sets the fill, so "ab" with "05" becomes "ab000".
std::string format_text(const Spec& spec, const Value& value, const std::string& text) {
    if (spec.type != 0 && spec.type != 's') {
        throw ValueError(std::string("Unknown format code '") + spec.type +
                         "' for object of type '" + type_name(value) + "'");
    }
    if (spec.sign) throw ValueError("Sign not allowed in string format specifier");
    if (spec.alternate) {
        throw ValueError("Alternate form (#) not allowed in string format specifier");
    }
    if (spec.align == '=') throw ValueError("'=' alignment not allowed in string format specifier");
    if (spec.grouping)
        throw ValueError(std::string("Cannot specify '") + spec.grouping + "' with 's'.");
    std::string_view body = text;
    if (spec.precision) body = TextTools::first_chars(text, static_cast<size_t>(*spec.precision));
    return pad(spec, "", std::string(body), spec.align ? spec.align : '<');
}

// Calls snprintf twice, first without a buffer to learn the length, since a large number in fixed
// notation can take hundreds of characters. The extra byte is for the terminating null and is cut
// off again at the end.
std::string printf_double(const char* conversion, bool alternate, int precision, double d) {
    const std::string format = std::string("%") + (alternate ? "#" : "") + ".*" + conversion;
    const int size = std::snprintf(nullptr, 0, format.c_str(), precision, d);
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), precision, d);
    out.resize(static_cast<size_t>(size));
    return out;
}

std::string format_float(const Spec& spec, double d) {
    const bool upper = spec.type == 'E' || spec.type == 'F' || spec.type == 'G';
    // signbit also catches -0.0, which a comparison with 0 would miss; a NaN never counts as
    // negative, whatever its sign bit.
    const bool negative = std::signbit(d) && !std::isnan(d);
    const double magnitude = std::fabs(d);
    std::string body;
    if (!std::isfinite(d)) {
        body = std::isnan(d) ? "nan" : "inf";
        if (upper) body = std::isnan(d) ? "NAN" : "INF";
        if (spec.type == '%') body += '%';
    } else {
        const int precision = spec.precision.value_or(6);
        switch (spec.type) {
            case 'e':
            case 'E':
                body = printf_double(upper ? "E" : "e", spec.alternate, precision, magnitude);
                break;
            case 'f':
            case 'F':
                body = printf_double("f", spec.alternate, precision, magnitude);
                break;
            case '%':
                body = printf_double("f", spec.alternate, precision, magnitude * 100) + "%";
                break;
            case 'g':
            case 'G':
            case 'n':
                body = printf_double(upper ? "G" : "g", spec.alternate, std::max(precision, 1),
                                     magnitude);
                break;
            default:
                // Without a type and precision the digits are those of the value's plain text
                // form, so a width or sign alone does not round.
                if (!spec.precision) {
                    body = to_string(Value(magnitude));
                } else {
                    // As 'g', but fixed-point output keeps a digit after the point.
                    body =
                        printf_double("g", spec.alternate, std::max(*spec.precision, 1), magnitude);
                    // 2.0 with ".3" comes out of "g" as "2" and is completed to "2.0"; "1e+10"
                    // holds an "e" and stays as it is.
                    if (body.find_first_of(".e") == std::string::npos) body += ".0";
                }
        }
    }
    const std::string lead = sign_text(spec, negative);
    return pad(spec, lead, apply_grouping(spec, lead, std::move(body), 3), number_align(spec));
}

// Leaves out 'n', which integers and floats share: format_int uses this test to hand an integer
// over to format_float, and with 'n' an integer has to stay one.
bool is_float_type(char type) {
    switch (type) {
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case '%':
            return true;
        default:
            return false;
    }
}

std::string format_int(const Spec& spec, const Value& value, int64_t i) {
    // Comes before the precision check, as ".2f" is valid for an integer; beyond 2^53 the
    // conversion to double may round.
    if (is_float_type(spec.type)) return format_float(spec, static_cast<double>(i));
    const char type = spec.type;
    int base = 10;
    std::string prefix;
    switch (type) {
        case 0:
        case 'd':
        case 'n':
        case 'c':
            break;
        case 'b':
            base = 2;
            prefix = "0b";
            break;
        case 'o':
            base = 8;
            prefix = "0o";
            break;
        case 'x':
            base = 16;
            prefix = "0x";
            break;
        case 'X':
            base = 16;
            prefix = "0X";
            break;
        default:
            throw ValueError(std::string("Unknown format code '") + type +
                             "' for object of type '" + type_name(value) + "'");
    }
    if (spec.precision) throw ValueError("Precision not allowed in integer format specifier");
    // Commas are for decimal digits only; '_' is allowed with the other bases and then separates
    // groups of four.
    if (spec.grouping == ',' && base != 10) {
        throw ValueError(std::string("Cannot specify ',' with '") + type + "'.");
    }
    if (type == 'c') {
        if (spec.sign) throw ValueError("Sign not allowed with integer format specifier 'c'");
        if (spec.alternate) {
            throw ValueError("Alternate form (#) not allowed with integer format specifier 'c'");
        }
        if (i < 0 || i > 0x10FFFF) throw ValueError("%c arg not in range(0x110000)");
        return pad(spec, "", TextTools::encode_utf8(static_cast<char32_t>(i)), number_align(spec));
    }
    const bool negative = i < 0;
    // Negated as unsigned, since the negative of the smallest int64_t does not fit in int64_t;
    // here it becomes 2^63.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
    char digits[72];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude, base);
    (void)ec;
    std::string body(digits, end);
    if (type == 'X') {
        for (char& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Sign and prefix form one lead, so -255 with "#010x" gives "-0x00000ff": five zeros fill the
    // gap between the lead "-0x" and "ff".
    const std::string lead = sign_text(spec, negative) + (spec.alternate ? prefix : "");
    return pad(spec, lead, apply_grouping(spec, lead, std::move(body), base == 10 ? 3 : 4),
               number_align(spec));
}

// Formats the fields of one template; automatic numbering is shared by
// nested specs.
class TemplateFormatter {
  public:
    TemplateFormatter(const Sequence& args, const Mapping& kwargs) : args_(args), kwargs_(kwargs) {}

    // Copies literal text and replaces each field. `nesting` is the number of levels left: the
    // template starts with 2, a spec inside it gets 1, and a field in that spec whose own spec
    // holds a brace arrives here with 0 and fails.
    std::string format(std::string_view text, int nesting) {
        if (nesting <= 0) throw ValueError("Max string recursion exceeded");
        std::string out;
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '}') {
                if (i + 1 < text.size() && text[i + 1] == '}') {
                    out += '}';
                    i += 2;
                    continue;
                }
                throw ValueError("Single '}' encountered in format string");
            }
            if (c != '{') {
                out += c;
                ++i;
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == '{') {
                out += '{';
                i += 2;
                continue;
            }
            if (i + 1 == text.size()) throw ValueError("Single '{' encountered in format string");
            size_t end = i + 1;
            // Finds the brace that matches the opening one, counting the nested ones: for
            // "{:>{w}}" the depth goes 1, 2, 1, 0 and the field text is ":>{w}".
            for (int depth = 1; end < text.size(); ++end) {
                if (text[end] == '{') ++depth;
                if (text[end] == '}' && --depth == 0) break;
            }
            if (end == text.size()) throw ValueError("expected '}' before end of string");
            out += field(text.substr(i + 1, end - i - 1), nesting);
            i = end + 1;
        }
        return out;
    }

  private:
    std::string field(std::string_view text, int nesting) {
        const size_t name_end = text.find_first_of("!:");
        const std::string_view name = text.substr(0, name_end);
        // The argument is taken before the spec is expanded, so in "{:>{}}" the value is argument
        // 0 and the width argument 1.
        Value value = argument(name);
        std::string_view rest =
            name_end == std::string_view::npos ? std::string_view{} : text.substr(name_end);
        if (!rest.empty() && rest[0] == '!') {
            if (rest.size() < 2)
                throw ValueError("end of string while looking for conversion specifier");
            const char conversion = rest[1];
            if (conversion == 'r') {
                // From here on the value is a text, so the rules of format_text apply to its spec
                // even if the argument was a number.
                value = Value(repr(value));
            } else if (conversion == 's') {
                value = Value(to_string(value));
            } else {
                throw ValueError(std::string("Unknown conversion specifier ") + conversion);
            }
            rest.remove_prefix(2);
            if (!rest.empty() && rest[0] != ':') {
                throw ValueError("expected ':' after conversion specifier");
            }
        }
        std::string spec = rest.empty() ? std::string() : std::string(rest.substr(1));
        if (spec.find('{') != std::string::npos) spec = format(spec, nesting - 1);
        return format_value(value, spec);
    }

    // Finds the argument that a field name stands for. The first positional field fixes the
    // numbering style for the whole template, nested specs included; a field of the other style
    // then fails, while named fields go with either.
    Value argument(std::string_view name) {
        if (name.empty()) {
            if (numbering_ == Numbering::Manual) {
                throw ValueError(
                    "cannot switch from manual field specification to automatic field numbering");
            }
            numbering_ = Numbering::Automatic;
            return positional(next_index_++);
        }
        if (std::all_of(name.begin(), name.end(), is_digit)) {
            if (numbering_ == Numbering::Automatic) {
                throw ValueError(
                    "cannot switch from automatic field numbering to manual field specification");
            }
            numbering_ = Numbering::Manual;
            size_t pos = 0;
            return positional(parse_count(name, pos));
        }
        if (name.find_first_of(".[") != std::string_view::npos) {
            throw ValueError("Attribute and item access is not supported in field '" +
                             std::string(name) + "'");
        }
        const Value* value = kwargs_.find(Value(name));
        if (value == nullptr) throw KeyError(repr(name));
        return *value;
    }

    Value positional(size_t index) {
        if (index >= args_.size()) {
            throw IndexError("Replacement index " + std::to_string(index) +
                             " out of range for positional args tuple");
        }
        return args_[index];
    }

    enum class Numbering { Unknown, Automatic, Manual };

    // References only, so the arguments must outlive the formatter; format_template uses it within
    // one expression.
    const Sequence& args_;
    const Mapping& kwargs_;
    Numbering numbering_ = Numbering::Unknown;
    size_t next_index_ = 0;
};

}  // namespace

// An empty spec gives the plain text form for every kind of value. Otherwise the spec is parsed
// before the kind is looked at, so a malformed one is a ValueError even for kinds that take no
// spec.
std::string format_value(const Value& value, std::string_view spec_text) {
    if (spec_text.empty()) return to_string(value);
    const Spec spec = parse_spec(spec_text, value);
    switch (value.kind()) {
        case ValueKind::Text:
            return format_text(spec, value, value.as_text());
        case ValueKind::Bool:
            return format_int(spec, value, value.as_bool() ? 1 : 0);
        case ValueKind::Int:
            return format_int(spec, value, value.as_int());
        case ValueKind::Float:
            if (!is_float_type(spec.type) && spec.type != 0 && spec.type != 'n') {
                throw ValueError(std::string("Unknown format code '") + spec.type +
                                 "' for object of type 'float'");
            }
            return format_float(spec, value.as_float());
        default:
            throw TypeError("unsupported format string passed to " + type_name(value) +
                            ".__format__");
    }
}

std::string format_template(std::string_view format, const Sequence& args, const Mapping& kwargs) {
    return TemplateFormatter(args, kwargs).format(format, MAX_NESTING);
}

}  // namespace Core::App
