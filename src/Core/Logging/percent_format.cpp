/*
 * Expands "%" placeholders with `Value` arguments in the manner of Python's % operator.
 * `percent_format` copies the literal text, picks an argument by position or by "(key)", and lets
 * `parse_conversion` read the flags, width, precision and type. The `append_converted` overload
 * for `Value` then chooses the text, integer or float overload by the value's kind, and these
 * append to one shared output string. A bad format or an argument of the wrong kind throws, so the
 * caller gets either the whole text or an error.
 */
#include "Core/Logging/percent_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Core/Logging/percent_spec.hpp"
#include "Core/TextTools/utf8.hpp"
#include "Core/error.hpp"

namespace Core::Logging {

namespace detail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The width counts characters, not bytes: "é" at width 3 gets two spaces although it is two bytes
// long. Text longer than the width is kept whole, and the zero flag has no effect here.
void pad(std::string& out, const Conversion& c, std::string_view text) {
    if (c.width <= 0) {
        out.append(text);
        return;
    }
    size_t length = TextTools::char_count(text);
    size_t fill = c.width > 0 && static_cast<size_t>(c.width) > length ? c.width - length : 0;
    if (!c.left) out.append(fill, ' ');
    out.append(text);
    if (c.left) out.append(fill, ' ');
}

bool is_float_type(char t) {
    return t == 'e' || t == 'E' || t == 'f' || t == 'F' || t == 'g' || t == 'G';
}

/// A text conversion ("s", "r", "a") of a text form already made.
void append_text_form(std::string& out, const Conversion& c, std::string_view text) {
    // The precision cuts before the padding is worked out, so "%5.2s" of "abc" gives three spaces
    // and "ab".
    if (c.precision >= 0) text = TextTools::first_chars(text, static_cast<size_t>(c.precision));
    pad(out, c, text);
}

// Rebuilds a printf format from the parsed parts and leaves the digits to snprintf. `c.type` must
// be a letter that `is_float_type` accepts, since the variadic argument is a double. The format
// takes at most 11 bytes with its terminator, so `spec` has room.
void append_float_number(std::string& out, const Conversion& c, double number) {
    char spec[32];
    char* p = spec;
    *p++ = '%';
    if (c.left) *p++ = '-';
    if (c.plus) *p++ = '+';
    if (c.space) *p++ = ' ';
    if (c.alt) *p++ = '#';
    if (c.zero) *p++ = '0';
    *p++ = '*';
    *p++ = '.';
    *p++ = '*';
    *p++ = c.type;
    *p = '\0';
    int width = c.width > 0 ? c.width : 0;
    int precision = c.precision >= 0 ? c.precision : 6;
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, spec, width, precision, number);
    if (n < 0) return;
    // snprintf returns the length the full text needs. A text of 128 characters or more, such as
    // "%f" of 1e300, leaves no room for the terminator and is printed again into a string of the
    // exact size.
    if (static_cast<size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec, width, precision, number);
    big.pop_back();
    out += big;
}

// The result may point into `storage`, so the caller must keep that string alive while it uses the
// view.
std::string_view python_type_name(const Value& v, std::string& storage) {
    if (v.is_null()) return "NoneType";
    storage = type_name(v);
    return storage;
}

/// A whole number for "%d"-like conversions of a value that is a float.
std::int64_t float_to_integer(double d) {
    if (std::isnan(d)) throw ValueError("cannot convert float NaN to integer");
    if (std::isinf(d)) throw Error("cannot convert float infinity to integer");
    double t = std::trunc(d);
    // Casting a double outside the int64 range is undefined, so values at or beyond 2^63 in size
    // are clamped before the cast. Others lose their fraction towards zero: -2.7 gives -2.
    if (t >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (t <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

}  // namespace

// Expects `pos` just after the "%" and any "(key)", and leaves it just after the type letter. For
// "-08.3f" it reads the flags "-" and "0", width 8, precision 3 and type "f"; the zero flag is
// then dropped because "-" wins.
Conversion parse_conversion(std::string_view fmt, size_t& pos) {
    Conversion c;
    for (; pos < fmt.size(); ++pos) {
        char ch = fmt[pos];
        if (ch == '-')
            c.left = true;
        else if (ch == '0')
            c.zero = true;
        else if (ch == '+')
            c.plus = true;
        else if (ch == ' ')
            c.space = true;
        else if (ch == '#')
            c.alt = true;
        else
            break;
    }
    auto number = [&]() {
        int n = 0;
        while (pos < fmt.size() && is_digit(fmt[pos])) {
            // Testing before the multiplication keeps `n` at 1000009 or less, so the int cannot
            // overflow. Precisions pass through the same limit.
            if (n > 100000) throw ValueError("width too big");
            n = n * 10 + (fmt[pos++] - '0');
        }
        return n;
    };
    if (pos < fmt.size() && is_digit(fmt[pos])) c.width = number();
    if (pos < fmt.size() && fmt[pos] == '.') {
        ++pos;
        // A "." without digits gives precision 0, which is not the same as a negative one, the
        // mark for no precision given.
        c.precision = number();
    }
    while (pos < fmt.size() && (fmt[pos] == 'h' || fmt[pos] == 'l' || fmt[pos] == 'L')) ++pos;
    // Length letters were skipped without effect, so "%ld" means "%d". A format that stops before
    // its type letter, such as "%5", ends here.
    if (pos >= fmt.size()) throw ValueError("incomplete format");
    char type = fmt[pos];
    switch (type) {
        case 's':
        case 'r':
        case 'a':
        case 'c':
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            break;
        default: {
            char message[96];
            std::snprintf(message, sizeof message,
                          "unsupported format character '%c' (0x%x) at index %zu", type,
                          static_cast<unsigned>(static_cast<unsigned char>(type)), pos);
            throw ValueError(message);
        }
    }
    c.type = type;
    ++pos;
    if (c.left) c.zero = false;
    return c;
}

void append_converted(std::string& out, const Conversion& c, std::string_view text) {
    // A bare "%s" needs no character count, so the text is copied directly.
    if (c.type == 's' && c.width <= 0 && c.precision < 0) {
        out.append(text);
        return;
    }
    switch (c.type) {
        case 's':
            append_text_form(out, c, text);
            return;
        case 'r':
        case 'a':
            append_text_form(out, c, repr(text));
            return;
        case 'c': {
            // One character is required, not one byte, so "é" is accepted.
            if (TextTools::char_count(text) != 1) throw TypeError("%c requires int or char");
            pad(out, c, text);
            return;
        }
        default:
            break;
    }
    if (is_float_type(c.type)) throw TypeError("must be real number, not str");
    throw TypeError(
        std::string("%") + c.type + " format: " +
        (c.type == 'x' || c.type == 'X' || c.type == 'o' ? "an integer" : "a real number") +
        " is required, not str");
}

// The sign is split off and the magnitude negated in unsigned arithmetic, which stays defined even
// for the least int64 value, whose positive form has no signed counterpart.
void append_converted(std::string& out, const Conversion& c, std::int64_t number) {
    if (is_float_type(c.type)) return append_float_number(out, c, static_cast<double>(number));
    if (c.type == 's' || c.type == 'r' || c.type == 'a')
        return append_text_form(out, c, std::to_string(number));
    if (c.type == 'c') {
        if (number < 0 || number >= 0x110000) throw Error("%c arg not in range(0x110000)");
        return pad(out, c, TextTools::encode_utf8(static_cast<char32_t>(number)));
    }
    // Whole numbers: sign, "0x"/"0o" prefix, digits padded to the precision,
    // then the width filled with zeros after the prefix or with spaces.
    std::uint64_t magnitude =
        number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    unsigned base = c.type == 'x' || c.type == 'X' ? 16 : c.type == 'o' ? 8 : 10;
    const char* digit_chars = c.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits are produced lowest first and reversed at the end. A 64-bit magnitude needs at most
    // 22 octal digits, so 32 places are enough; the do-while loops still give 0 its one digit.
    char digits[32];
    int n = 0;
    if (base == 10) {
        // A constant divisor: the compiler turns it into a multiplication.
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
    } else {
        // For a base that is a power of two, mask and shift replace the division: 255 in base 16
        // yields 15 twice, hence "ff".
        unsigned shift = base == 16 ? 4 : 3;
        do {
            digits[n++] = digit_chars[magnitude & (base - 1)];
            magnitude >>= shift;
        } while (magnitude);
    }
    char prefix[4];
    int prefix_size = 0;
    if (number < 0)
        prefix[prefix_size++] = '-';
    else if (c.plus)
        prefix[prefix_size++] = '+';
    else if (c.space)
        prefix[prefix_size++] = ' ';
    if (c.alt && base != 10) {
        prefix[prefix_size++] = '0';
        prefix[prefix_size++] = base == 8 ? 'o' : c.type;
    }
    // The precision is a minimum number of digits: "%.5d" of 42 has n = 2 and a digit count of 5,
    // giving "00042". The count is never below `n`, so the subtraction further down cannot go
    // negative.
    int digit_count = std::max(n, c.precision);
    int length = prefix_size + digit_count;
    int fill = c.width > length ? c.width - length : 0;
    // Turning the fill into digits puts the zeros after the sign and prefix. "%#08x" of 255 has
    // length 4 and fill 4, so the digit count becomes 6 and the result is "0x0000ff".
    if (c.zero) {
        digit_count += fill;
        fill = 0;
    }
    if (!c.left) out.append(static_cast<size_t>(fill), ' ');
    out.append(prefix, static_cast<size_t>(prefix_size));
    out.append(static_cast<size_t>(digit_count - n), '0');
    char forward[32];
    for (int i = 0; i < n; ++i) forward[i] = digits[n - 1 - i];
    out.append(forward, static_cast<size_t>(n));
    if (c.left) out.append(static_cast<size_t>(fill), ' ');
}

void append_converted(std::string& out, const Conversion& c, double number) {
    if (is_float_type(c.type)) return append_float_number(out, c, number);
    if (c.type == 's' || c.type == 'r' || c.type == 'a')
        return append_text_form(out, c, to_string(Value(number)));
    // Decimal whole-number types accept a float and drop its fraction, so "%d" of 3.9 gives "3";
    // "x", "X" and "o" refuse it below.
    if (c.type == 'd' || c.type == 'i' || c.type == 'u')
        return append_converted(out, c, float_to_integer(number));
    if (c.type == 'c') throw TypeError("%c requires int or char");
    throw TypeError(std::string("%") + c.type + " format: an integer is required, not float");
}

void append_converted(std::string& out, const Conversion& c, const Value& v) {
    if (v.is_confidential()) return append_converted(out, c, v.without_confidential());
    switch (v.kind()) {
        case ValueKind::Text:
            return append_converted(out, c, std::string_view(v.as_text()));
        case ValueKind::Int:
            return append_converted(out, c, v.as_int());
        case ValueKind::Bool:
            // Leaving the switch sends a text conversion to the shared text forms below; the other
            // types treat the value as 1 or 0.
            if (c.type == 's' || c.type == 'r' || c.type == 'a') break;
            return append_converted(out, c, std::int64_t{v.as_bool() ? 1 : 0});
        case ValueKind::Float:
            return append_converted(out, c, v.as_float());
        case ValueKind::Decimal:
            if (c.type == 's' || c.type == 'r' || c.type == 'a') break;
            // These types go on to the type errors at the end, which name the value's own type.
            // The remaining numeric types go through a double, so digits beyond its precision are
            // lost, while text conversions use the value itself.
            if (c.type == 'x' || c.type == 'X' || c.type == 'o' || c.type == 'c') break;
            return append_converted(out, c, std::strtod(v.as_decimal().text.c_str(), nullptr));
        default:
            break;
    }
    switch (c.type) {
        case 's':
            return append_text_form(out, c, to_string(v));
        case 'r':
        case 'a':
            return append_text_form(out, c, repr(v));
        default:
            break;
    }
    std::string storage;
    std::string_view type = python_type_name(v, storage);
    if (c.type == 'c') throw TypeError("%c requires int or char");
    if (is_float_type(c.type)) throw TypeError("must be real number, not " + std::string(type));
    throw TypeError(
        std::string("%") + c.type + " format: " +
        (c.type == 'x' || c.type == 'X' || c.type == 'o' ? "an integer" : "a real number") +
        " is required, not " + std::string(type));
}

}  // namespace detail

std::string percent_format(std::string_view fmt, std::span<const Value> args) {
    // Set only when the sole argument is a mapping with entries. With an empty mapping a "(key)"
    // placeholder is a TypeError.
    const Mapping* named = nullptr;
    if (args.size() == 1 && args[0].is_mapping() && !args[0].as_mapping().empty())
        named = &args[0].as_mapping();
    std::string out;
    out.reserve(fmt.size() + 16 * args.size());
    size_t next_arg = 0;
    size_t pos = 0;
    while (pos < fmt.size()) {
        size_t percent = fmt.find('%', pos);
        if (percent == std::string_view::npos) {
            out.append(fmt.substr(pos));
            break;
        }
        out.append(fmt.substr(pos, percent - pos));
        pos = percent + 1;
        if (pos >= fmt.size()) throw ValueError("incomplete format");
        // "%%" is settled before an argument is chosen, so it uses none up.
        if (fmt[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }
        const Value* arg = nullptr;
        if (fmt[pos] == '(') {
            // The first ")" ends the key, so a key cannot contain one.
            size_t close = fmt.find(')', pos);
            if (close == std::string_view::npos) throw ValueError("incomplete format key");
            if (!named) throw TypeError("format requires a mapping");
            std::string_view key = fmt.substr(pos + 1, close - pos - 1);
            arg = named->find(Value(key));
            if (!arg) throw KeyError(repr(key));
            pos = close + 1;
        }
        // Tested before parsing, which would otherwise report "*" as an unknown type letter.
        if (pos < fmt.size() &&
            (fmt[pos] == '*' || (fmt[pos] == '.' && pos + 1 < fmt.size() && fmt[pos + 1] == '*')))
            throw ValueError("'*' widths and precisions are not supported");
        detail::Conversion c = detail::parse_conversion(fmt, pos);
        // Keyed placeholders do not advance `next_arg`, so in "%(a)s %s" with one mapping the
        // second placeholder formats the mapping itself.
        if (!arg) {
            if (next_arg >= args.size()) throw TypeError("not enough arguments for format string");
            arg = &args[next_arg++];
        }
        detail::append_converted(out, c, *arg);
    }
    // Keyed lookups leave `next_arg` at 0, so the check for unused arguments applies only without
    // a named mapping.
    if (!named && next_arg < args.size())
        throw TypeError("not all arguments converted during string formatting");
    return out;
}

}  // namespace Core::Logging
