/*
 * Implements typed access, equality, hashing, ordered lookup and the two text forms of Value and
 * its containers. Equality and hashing must agree, because a Mapping with an index finds keys
 * through both; decimals therefore pass through normalise in each. to_string hands containers and
 * records to repr_of, which sends null, bool, int and float back to it. A confidential marker
 * plays no part in comparison, hashing or text; hidden() is where it takes effect.
 */
#include "Core/value.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "Core/TextTools/utf8.hpp"
#include "Core/error.hpp"
#include "Core/iso_datetime.hpp"
#include "Core/uuid.hpp"

namespace Core {

// ---------------------------------------------------------------------------
// Numbers and hashing helpers
// ---------------------------------------------------------------------------

namespace {

// Mixes `h` into the running hash `seed`. The result depends on the order of the calls, so equal
// values must feed in their parts in the same order.
size_t hash_combine(size_t seed, size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

/// The integer equal to `d`, when `d` is integral and within int64 range.
std::optional<int64_t> integral_value(double d) {
    if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
    // 2^63 is exactly representable; everything below it converts exactly.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    // The cast is undefined for a double outside int64, so the range test has to stay ahead of it.
    // -2^63 is let through and 2^63 is not, as the largest int64 is 2^63 - 1.
    return static_cast<int64_t>(d);
}

/// A decimal number split into sign, significant digits (no leading or
/// trailing zeros) and the exponent of the last digit. Zero has no digits.
struct NormalDecimal {
    bool negative = false;
    std::string digits;
    // Power of ten that scales the last kept digit: 1.50 is digits "15" with exponent -1, 1E+3 is
    // "1" with 3.
    int64_t exponent = 0;
    bool special = false;  // infinity, NaN or unparsable: compared by text
    // Filled only when `special` is set. The defaulted comparison covers every member, so keeping
    // the text of ordinary numbers would make 1.0 and 1.00 unequal.
    std::string text;
    bool operator==(const NormalDecimal&) const = default;
};

// Brings different spellings of one number to a single form for comparison and hashing. It reads a
// sign, digits with at most one point and an optional exponent; text that does not fit to its end
// comes back as special. "-12.50e1" gives negative, digits "125" and exponent 0.
NormalDecimal normalise(const Decimal& d) {
    NormalDecimal n;
    std::string_view s = d.text;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) n.negative = s[i++] == '-';
    std::string digits;
    int64_t exponent = 0;
    bool any_digit = false;
    bool after_point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any_digit = true;
            if (after_point) --exponent;
        } else if (c == '.' && !after_point) {
            after_point = true;
        } else {
            break;
        }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E') && any_digit) {
        int64_t e = 0;
        // from_chars accepts a minus sign but no plus sign, so a "+" after the "e" is stepped over
        // by hand.
        auto [ptr, ec] = std::from_chars(s.data() + i + 1 + (s.size() > i + 1 && s[i + 1] == '+'),
                                         s.data() + s.size(), e);
        // Moving `i` to the end marks the exponent as read. A failed read leaves it on the "e",
        // and the test below then makes the number special.
        if (ec == std::errc() && ptr == s.data() + s.size()) {
            exponent += e;
            i = s.size();
        }
    }
    if (!any_digit || i != s.size()) {
        n.special = true;
        n.text = d.text;
        return n;
    }
    size_t first = digits.find_first_not_of('0');
    // Only zeros: digits and exponent keep their defaults, so 0, 0.00 and 0E+5 give equal forms.
    if (first == std::string::npos) {
        n.negative = false;  // -0 equals 0
        return n;
    }
    digits.erase(0, first);
    size_t last = digits.find_last_not_of('0');
    // Dropped trailing zeros move into the exponent: "1500" has last = 1, so 4 - 1 - 1 = 2 and the
    // form is "15" with exponent 2. The size must be read before the digits are erased.
    exponent += static_cast<int64_t>(digits.size() - 1 - last);
    digits.erase(last + 1);
    n.digits = std::move(digits);
    n.exponent = exponent;
    return n;
}

/// The integer value of a decimal, when it is integral and within int64 range.
std::optional<int64_t> integral_value(const NormalDecimal& n) {
    if (n.special) return std::nullopt;
    if (n.digits.empty()) return 0;
    // A negative exponent means a fraction remains, as normalise leaves no trailing zeros. More
    // than 19 digits cannot fit an int64, and the bound also keeps the zero padding below short. A
    // 19-digit number may still be too large; from_chars reports that.
    if (n.exponent < 0 || n.exponent + static_cast<int64_t>(n.digits.size()) > 19) {
        return std::nullopt;
    }
    // Writes the number out in full: digits "12" with exponent 3 become "12000". The minus sign is
    // parsed along with the digits because the magnitude of the lowest int64 does not fit a
    // positive one.
    std::string text = (n.negative ? "-" : "") + n.digits + std::string(n.exponent, '0');
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// Compares as integers instead of converting `a` to double, which could round: 2^53 + 1 would
// become 2^53 and equal a float it differs from.
bool numbers_equal(int64_t a, double b) {
    auto i = integral_value(b);
    return i && *i == a;
}

// Expects `other` to be an int or a float. Only whole numbers within int64 can match:
// Decimal('1.0') equals 1 and 1.0, while Decimal('0.5') does not equal the float 0.5. hash_value
// depends on this, since it hashes such fractions in different ways.
bool decimal_equals_number(const Decimal& d, const Value& other) {
    auto i = integral_value(normalise(d));
    if (!i) return false;
    if (other.is_int()) return *i == other.as_int();
    return numbers_equal(*i, other.as_float());
}

// ---------------------------------------------------------------------------
// Text forms of scalars
// ---------------------------------------------------------------------------

std::string timezone_repr(int offset_seconds) {
    if (offset_seconds == 0) return "datetime.timezone.utc";
    // A negative offset shows as days=-1 plus the positive remainder.
    std::string delta;
    if (offset_seconds < 0) {
        // An offset of -3600 gives 86400 - 3600 = 82800. It must be less than a day from UTC for
        // the remainder to be positive.
        delta = "days=-1, seconds=" + std::to_string(86400 + offset_seconds);
    } else {
        delta = "seconds=" + std::to_string(offset_seconds);
    }
    return "datetime.timezone(datetime.timedelta(" + delta + "))";
}

std::string with_tzinfo(std::string fields, const Time& t) {
    if (t.utc_offset_seconds) fields += ", tzinfo=" + timezone_repr(*t.utc_offset_seconds);
    return fields;
}

std::string time_repr(const Time& t) {
    std::string fields = std::to_string(t.hour) + ", " + std::to_string(t.minute);
    // The arguments are positional, so a non-zero microsecond forces the second to be written even
    // when it is 0: 10:30:00.000005 gives "10, 30, 0, 5".
    if (t.microsecond != 0) {
        fields += ", " + std::to_string(t.second) + ", " + std::to_string(t.microsecond);
    } else if (t.second != 0) {
        fields += ", " + std::to_string(t.second);
    }
    return "datetime.time(" + with_tzinfo(fields, t) + ")";
}

std::string datetime_repr(const DateTime& dt) {
    // The parts that may be left out come last. At most two are dropped, so hour and minute stay
    // even at midnight.
    std::vector<int> parts = {dt.date.year,   dt.date.month,  dt.date.day,        dt.time.hour,
                              dt.time.minute, dt.time.second, dt.time.microsecond};
    // Zero microseconds, then zero seconds, are left out.
    for (int k = 0; k < 2 && parts.back() == 0; ++k) parts.pop_back();
    std::string fields;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) fields += ", ";
        fields += std::to_string(parts[i]);
    }
    return "datetime.datetime(" + with_tzinfo(fields, dt.time) + ")";
}

std::string date_repr(const Date& d) {
    return "datetime.date(" + std::to_string(d.year) + ", " + std::to_string(d.month) + ", " +
           std::to_string(d.day) + ")";
}

std::string float_text(double d) {
    // NaN and infinity must leave here: to_chars writes them without the digits and "e" that the
    // code below takes apart.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    // Shortest round-trip digits in scientific form, then laid out as the
    // dynamic language does: positional for exponents -4..15, else scientific.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    bool negative = !sci.empty() && sci[0] == '-';
    if (negative) sci.remove_prefix(1);
    size_t e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos)) {
        if (c != '.') digits += c;
    }
    int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
    int point = exponent + 1;  // digits before the decimal point
    std::string text = negative ? "-" : "";
    // `point` is the exponent plus one, so the positional range becomes -3..16: 1e15 has point 16
    // and is written out, 1e16 has 17 and becomes "1e+16".
    if (point > -4 && point <= 16) {
        if (point <= 0) {
            // 0.0001 has exponent -4 and point -3, so three zeros go between "0." and the digit 1.
            text += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
        } else if (static_cast<size_t>(point) >= digits.size()) {
            // 100.0 arrives as digits "1" with point 3 and needs two zeros. The ".0" keeps a whole
            // float distinct from an integer.
            text += digits + std::string(static_cast<size_t>(point) - digits.size(), '0') + ".0";
        } else {
            text += digits.substr(0, static_cast<size_t>(point)) + "." +
                    digits.substr(static_cast<size_t>(point));
        }
    } else {
        text += digits.substr(0, 1);
        if (digits.size() > 1) text += "." + digits.substr(1);
        char exp_buf[16];
        // The exponent has a sign and at least two digits, so 0.00001 gives "1e-05".
        std::snprintf(exp_buf, sizeof exp_buf, "e%c%02d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        text += exp_buf;
    }
    return text;
}

// ---------------------------------------------------------------------------
// Text representation
// ---------------------------------------------------------------------------

bool is_printable(int32_t cp) {
    // The plain space belongs to category ZS, which the switch rejects, so it has to be accepted
    // beforehand. Other spaces, such as U+00A0, count as non-printable and get escaped.
    if (cp == ' ') return true;
    switch (utf8proc_category(cp)) {
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_ZS:
            return false;
        default:
            return true;
    }
}

// Picks the shortest of three fixed-width escapes that holds `cp`: two hexadecimal digits below
// 0x100, four below 0x10000, else eight.
void append_escape(std::string& out, uint32_t cp) {
    char buf[16];
    if (cp < 0x100) {
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
    } else if (cp < 0x10000) {
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
    } else {
        std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(cp));
    }
    out += buf;
}

// Declared ahead because the container helpers below call it for their items and it calls them in
// turn.
std::string repr_of(const Value& v);

template <class Items, class Fn>
std::string join_items(const Items& items, Fn&& fn) {
    std::string out;
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ", ";
        first = false;
        out += fn(item);
    }
    return out;
}

std::string mapping_repr(const Mapping& m) {
    return "{" +
           join_items(m,
                      [](const Mapping::Entry& e) {
                          return repr_of(e.first) + ": " + repr_of(e.second);
                      }) +
           "}";
}

std::string sequence_repr(const Sequence& s) {
    std::string inner = join_items(s, [](const Value& v) { return repr_of(v); });
    switch (s.sequence_kind()) {
        case SequenceKind::List:
            return "[" + inner + "]";
        case SequenceKind::Tuple:
            // A one-item tuple needs its trailing comma, "(1,)", to differ from a value in
            // parentheses.
            return "(" + inner + (s.size() == 1 ? ",)" : ")");
        case SequenceKind::Set:
            // An empty set cannot be written as "{}", which is the text of an empty mapping.
            return s.empty() ? "set()" : "{" + inner + "}";
    }
    return inner;
}

std::string record_repr(const Record& r) {
    return r.type_name + "(" +
           join_items(r.fields,
                      [](const auto& field) { return field.first + "=" + repr_of(field.second); }) +
           ")";
}

std::string path_repr(const PathValue& p) {
    if (p.flavour == PathFlavour::Posix) return "PosixPath(" + repr(p.text) + ")";
    std::string text = p.text;
    // Forward slashes spare repr from doubling each backslash: C:\a\b becomes
    // WindowsPath('C:/a/b'). Only this local copy changes.
    std::replace(text.begin(), text.end(), '\\', '/');
    return "WindowsPath(" + repr(text) + ")";
}

// Picks the branch for the stored alternative at compile time. The last branch must only receive
// kinds that to_string writes itself: a kind handled by neither function would make the two call
// each other without end.
std::string repr_of(const Value& v) {
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return repr(x);
            } else if constexpr (std::is_same_v<T, Decimal>) {
                return "Decimal(" + repr(x.text) + ")";
            } else if constexpr (std::is_same_v<T, PathValue>) {
                return path_repr(x);
            } else if constexpr (std::is_same_v<T, Date>) {
                return date_repr(x);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return datetime_repr(x);
            } else if constexpr (std::is_same_v<T, Time>) {
                return time_repr(x);
            } else if constexpr (std::is_same_v<T, Uuid>) {
                return "UUID('" + uuid_text(x) + "')";
            } else if constexpr (std::is_same_v<T, Mapping>) {
                return mapping_repr(x);
            } else if constexpr (std::is_same_v<T, Sequence>) {
                return sequence_repr(x);
            } else if constexpr (std::is_same_v<T, Record>) {
                return record_repr(x);
            } else if constexpr (std::is_same_v<T, Object>) {
                return x.repr;
            } else {
                return to_string(v);
            }
        },
        v.storage());
}

// Names the kind without looking at the value, so a tuple or set is "list" here; type_name tells
// them apart. get_as uses it for error messages.
const char* kind_name(ValueKind k) {
    switch (k) {
        case ValueKind::Null:
            return "None";
        case ValueKind::Bool:
            return "bool";
        case ValueKind::Int:
            return "int";
        case ValueKind::Float:
            return "float";
        case ValueKind::Decimal:
            return "Decimal";
        case ValueKind::Text:
            return "str";
        case ValueKind::Path:
            return "Path";
        case ValueKind::Date:
            return "date";
        case ValueKind::DateTime:
            return "datetime";
        case ValueKind::Time:
            return "time";
        case ValueKind::Uuid:
            return "UUID";
        case ValueKind::Mapping:
            return "dict";
        case ValueKind::Sequence:
            return "list";
        case ValueKind::Record:
            return "record";
        case ValueKind::Object:
            return "object";
    }
    return "object";
}

// Linear search by Value equality, so 1 and 1.0 count as the same member. Building a set of n
// members therefore takes on the order of n * n comparisons.
bool set_contains(const std::vector<Value>& items, const Value& v) {
    return std::find(items.begin(), items.end(), v) != items.end();
}

// Mappings below this size are searched linearly; at it and above, through
// the hash index.
constexpr size_t INDEX_THRESHOLD = 16;

}  // namespace

// ---------------------------------------------------------------------------
// Mapping
// ---------------------------------------------------------------------------

struct Mapping::Index {
    // A multimap, because different keys may share a hash; position() settles that by comparing
    // keys. Positions, unlike pointers, stay valid when the entry vector reallocates or is copied.
    std::unordered_multimap<size_t, size_t> positions;  // key hash -> entry position

    void add(const Value& key, size_t position) { positions.emplace(hash_value(key), position); }
};

Mapping::Mapping() = default;

// Goes through set, so a repeated key keeps its first position and takes the last value.
Mapping::Mapping(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) set(e.first, e.second);
}

// The index holds only hashes and positions, so a copy of it fits the copied entries without
// hashing any key again. The container kind is shared between both mappings.
Mapping::Mapping(const Mapping& other) : entries_(other.entries_), kind_(other.kind_) {
    if (other.index_) index_ = std::make_unique<Index>(*other.index_);
}

// The moves and the destructor are defaulted in this file, where Index is complete, because
// unique_ptr needs the full type to delete it. Entries and index move together and so stay
// matched.
Mapping::Mapping(Mapping&&) noexcept = default;

Mapping& Mapping::operator=(const Mapping& other) {
    if (this != &other) {
        entries_ = other.entries_;
        kind_ = other.kind_;
        // `other` may have no index, and then the old one must go: its positions describe entries
        // that were just replaced.
        index_ = other.index_ ? std::make_unique<Index>(*other.index_) : nullptr;
    }
    return *this;
}

Mapping& Mapping::operator=(Mapping&&) noexcept = default;
Mapping::~Mapping() = default;

// Returns size() for a missing key, which the callers test for. With an index, only entries of
// equal hash are compared, so an equal key is found only if hash_value agrees with operator==.
size_t Mapping::position(const Value& key) const {
    if (index_) {
        auto [first, last] = index_->positions.equal_range(hash_value(key));
        for (auto it = first; it != last; ++it) {
            if (entries_[it->second].first == key) return it->second;
        }
        return entries_.size();
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == key) return i;
    }
    return entries_.size();
}

// Called after a removal and when a mapping first reaches the threshold. Below 16 entries it drops
// the index, otherwise it builds a new one from scratch.
void Mapping::rebuild_index() {
    if (entries_.size() < INDEX_THRESHOLD) {
        index_.reset();
        return;
    }
    index_ = std::make_unique<Index>();
    index_->positions.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) index_->add(entries_[i].first, i);
}

bool Mapping::contains(const Value& key) const { return position(key) != entries_.size(); }

const Value* Mapping::find(const Value& key) const {
    size_t i = position(key);
    return i == entries_.size() ? nullptr : &entries_[i].second;
}

Value* Mapping::find(const Value& key) {
    size_t i = position(key);
    return i == entries_.size() ? nullptr : &entries_[i].second;
}

const Value& Mapping::at(const Value& key) const {
    const Value* v = find(key);
    if (v == nullptr) throw KeyError(repr(key));
    return *v;
}

// Keeps the rule that an existing index covers every entry: a new key is added to it, and the 16th
// entry triggers the first build. Replacing a value leaves the index alone, since it depends on
// keys only. The stored key stays too, so setting 1.0 over 1 keeps 1.
void Mapping::set(Value key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    if (index_) {
        index_->add(entries_.back().first, entries_.size() - 1);
    } else if (entries_.size() >= INDEX_THRESHOLD) {
        rebuild_index();
    }
}

// A new key is appended, so the last entry is the one just made. The reference may dangle once
// another entry is added or removed, as the vector can move its elements.
Value& Mapping::operator[](const Value& key) {
    if (Value* existing = find(key)) return *existing;
    set(key, Value());
    return entries_.back().second;
}

bool Mapping::erase(const Value& key) {
    size_t i = position(key);
    if (i == entries_.size()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    // Removal shifts each later entry down by one, which makes stored positions wrong, so the
    // index is built anew.
    rebuild_index();
    return true;
}

// Order counts: the same entries inserted in another order compare unequal. hash_value may
// therefore mix entries in order.
bool operator==(const Mapping& a, const Mapping& b) { return a.entries_ == b.entries_; }

// ---------------------------------------------------------------------------
// Sequence and Record
// ---------------------------------------------------------------------------

Sequence::Sequence(std::initializer_list<Value> items, SequenceKind kind)
    : Sequence(std::vector<Value>(items), kind) {}

// Sets go through push_back to drop duplicates, the first of several equal members staying; lists
// and tuples take over the vector whole.
Sequence::Sequence(std::vector<Value> items, SequenceKind kind) : sequence_kind_(kind) {
    if (kind != SequenceKind::Set) {
        items_ = std::move(items);
        return;
    }
    for (Value& v : items) push_back(std::move(v));
}

void Sequence::push_back(Value v) {
    if (sequence_kind_ == SequenceKind::Set && set_contains(items_, v)) return;
    items_.push_back(std::move(v));
}

bool operator==(const Sequence& a, const Sequence& b) {
    // The size test also lets the set case check one direction only: with equal counts of unique
    // members, finding all of `a` in `b` leaves nothing over in `b`.
    if (a.sequence_kind_ != b.sequence_kind_ || a.items_.size() != b.items_.size()) return false;
    if (a.sequence_kind_ != SequenceKind::Set) return a.items_ == b.items_;
    // Sets: the same members in any order (members are unique).
    return std::all_of(a.items_.begin(), a.items_.end(),
                       [&](const Value& v) { return set_contains(b.items_, v); });
}

bool operator==(const Record& a, const Record& b) {
    return a.type_name == b.type_name && a.fields == b.fields;
}

// ---------------------------------------------------------------------------
// Value
// ---------------------------------------------------------------------------

namespace {

// Backs the typed accessors with a reference into the variant, valid only while the value keeps
// that alternative. `T` and `expected` must name the same kind, because `expected` serves only the
// error text.
template <class T>
const T& get_as(const Value::Storage& data, ValueKind kind, ValueKind expected) {
    if (const T* p = std::get_if<T>(&data)) return *p;
    throw TypeError(std::string("expected ") + kind_name(expected) + ", got " + kind_name(kind));
}

}  // namespace

bool Value::as_bool() const { return get_as<bool>(data_, kind(), ValueKind::Bool); }
int64_t Value::as_int() const { return get_as<int64_t>(data_, kind(), ValueKind::Int); }
// Converting an int may round beyond 2^53, which is why decimal_equals_number tests is_int before
// it calls this.
double Value::as_float() const {
    if (is_int()) return static_cast<double>(std::get<int64_t>(data_));
    return get_as<double>(data_, kind(), ValueKind::Float);
}
const Decimal& Value::as_decimal() const {
    return get_as<Decimal>(data_, kind(), ValueKind::Decimal);
}
const std::string& Value::as_text() const {
    return get_as<std::string>(data_, kind(), ValueKind::Text);
}
const PathValue& Value::as_path() const {
    return get_as<PathValue>(data_, kind(), ValueKind::Path);
}
const Date& Value::as_date() const { return get_as<Date>(data_, kind(), ValueKind::Date); }
const DateTime& Value::as_datetime() const {
    return get_as<DateTime>(data_, kind(), ValueKind::DateTime);
}
const Time& Value::as_time() const { return get_as<Time>(data_, kind(), ValueKind::Time); }
const Uuid& Value::as_uuid() const { return get_as<Uuid>(data_, kind(), ValueKind::Uuid); }
const Mapping& Value::as_mapping() const {
    return get_as<Mapping>(data_, kind(), ValueKind::Mapping);
}
// Reuses the const overload with its type check. Casting const away is allowed because this object
// is itself non-const.
Mapping& Value::as_mapping() {
    return const_cast<Mapping&>(static_cast<const Value&>(*this).as_mapping());
}
const Sequence& Value::as_sequence() const {
    return get_as<Sequence>(data_, kind(), ValueKind::Sequence);
}
Sequence& Value::as_sequence() {
    return const_cast<Sequence&>(static_cast<const Value&>(*this).as_sequence());
}
const Record& Value::as_record() const { return get_as<Record>(data_, kind(), ValueKind::Record); }
const Object& Value::as_object() const { return get_as<Object>(data_, kind(), ValueKind::Object); }

Value::operator bool() const noexcept {
    switch (kind()) {
        case ValueKind::Null:
            return false;
        case ValueKind::Bool:
            return std::get<bool>(data_);
        case ValueKind::Int:
            return std::get<int64_t>(data_) != 0;
        case ValueKind::Float:
            return std::get<double>(data_) != 0.0;
        // Normalising makes every spelling of zero false, such as 0.00 or -0. Special text, such
        // as NaN, is true.
        case ValueKind::Decimal: {
            NormalDecimal n = normalise(std::get<Decimal>(data_));
            return n.special || !n.digits.empty();
        }
        case ValueKind::Text:
            return !std::get<std::string>(data_).empty();
        case ValueKind::Mapping:
            return !std::get<Mapping>(data_).empty();
        case ValueKind::Sequence:
            return !std::get<Sequence>(data_).empty();
        // The remaining kinds have no false form: midnight and a path with empty text are true as
        // well.
        default:
            return true;
    }
}

// Marks a copy and leaves this value as it was. A null `how` clears the marker on the copy.
Value Value::with_confidential(std::shared_ptr<const Confidential> how) const& {
    Value copy = *this;
    copy.confidential_ = std::move(how);
    return copy;
}

// Chosen for temporaries: it marks the value in place and moves it out, which spares copying a
// large container.
Value Value::with_confidential(std::shared_ptr<const Confidential> how) && {
    confidential_ = std::move(how);
    return std::move(*this);
}

Value Value::without_confidential() const {
    Value copy = *this;
    copy.confidential_.reset();
    return copy;
}

// The marker is removed before hide() is called, so the value passed on is no longer confidential
// itself. Only this value's own marker counts: marked items inside an unmarked container are
// copied as they are.
Value Value::hidden() const {
    if (!confidential_) return *this;
    return confidential_->hide(without_confidential());
}

// Values of one kind compare by stored data, except decimals, whose texts may differ for the same
// number. Across kinds only int, float and decimal can be equal. A new equal pair needs matching
// hashes in hash_value too, or indexed lookups would miss the key.
bool operator==(const Value& a, const Value& b) {
    ValueKind ka = a.kind();
    ValueKind kb = b.kind();
    if (ka == kb) {
        if (ka == ValueKind::Decimal) {
            return normalise(a.as_decimal()) == normalise(b.as_decimal());
        }
        return a.data_ == b.data_;
    }
    auto is_number = [](ValueKind k) { return k == ValueKind::Int || k == ValueKind::Float; };
    if (ka == ValueKind::Int && kb == ValueKind::Float)
        return numbers_equal(a.as_int(), b.as_float());
    if (ka == ValueKind::Float && kb == ValueKind::Int)
        return numbers_equal(b.as_int(), a.as_float());
    if (ka == ValueKind::Decimal && is_number(kb)) return decimal_equals_number(a.as_decimal(), b);
    if (kb == ValueKind::Decimal && is_number(ka)) return decimal_equals_number(b.as_decimal(), a);
    return false;
}

size_t hash_value(const Value& v) {
    // Numbers that compare equal (1, 1.0, Decimal('1.0')) hash as their integer.
    auto int_hash = [](int64_t i) { return std::hash<int64_t>{}(i); };
    switch (v.kind()) {
        case ValueKind::Null:
            return 0x6e6f6e65;
        case ValueKind::Bool:
            return v.as_bool() ? 0x74727565 : 0x66616c73;
        case ValueKind::Int:
            return int_hash(v.as_int());
        case ValueKind::Float: {
            double d = v.as_float();
            // 1.0 and -0.0 hash like the integers 1 and 0. A fraction or a float outside int64
            // never equals an int or a decimal, so it may hash on its own.
            if (auto i = integral_value(d)) return int_hash(*i);
            return std::hash<double>{}(d);
        }
        case ValueKind::Decimal: {
            NormalDecimal n = normalise(v.as_decimal());
            if (auto i = integral_value(n)) return int_hash(*i);
            if (n.special) return std::hash<std::string>{}(n.text);
            // Hashes the normalised form so that 0.5 and 0.50 agree. Doubling the exponent frees
            // the low bit for the sign: -0.5 has exponent -1, giving -2 + 1 = -1.
            return hash_combine(std::hash<std::string>{}(n.digits),
                                int_hash(n.exponent * 2 + (n.negative ? 1 : 0)));
        }
        case ValueKind::Text:
            return std::hash<std::string>{}(v.as_text());
        case ValueKind::Path:
            return hash_combine(std::hash<std::string>{}(v.as_path().text),
                                static_cast<size_t>(v.as_path().flavour));
        case ValueKind::Date:
        case ValueKind::DateTime:
        case ValueKind::Time:
        case ValueKind::Uuid:
            return std::hash<std::string>{}(to_string(v));
        case ValueKind::Mapping: {
            size_t h = 0x64696374;
            for (const auto& [k, x] : v.as_mapping()) {
                h = hash_combine(h, hash_combine(hash_value(k), hash_value(x)));
            }
            return h;
        }
        case ValueKind::Sequence: {
            const Sequence& s = v.as_sequence();
            // Starting from the sequence kind separates [1] from (1,), which are unequal.
            size_t h = static_cast<size_t>(s.sequence_kind());
            if (s.sequence_kind() == SequenceKind::Set) {
                size_t sum = 0;  // members in any order
                for (const Value& x : s) sum += hash_value(x);
                return hash_combine(h, sum);
            }
            for (const Value& x : s) h = hash_combine(h, hash_value(x));
            return h;
        }
        case ValueKind::Record: {
            const Record& r = v.as_record();
            size_t h = std::hash<std::string>{}(r.type_name);
            for (const auto& [name, x] : r.fields) {
                h = hash_combine(h, hash_combine(std::hash<std::string>{}(name), hash_value(x)));
            }
            return h;
        }
        case ValueKind::Object: {
            // `text` counts for equality but not here; at worst two unequal objects share a hash.
            const Object& o = v.as_object();
            return hash_combine(std::hash<std::string>{}(o.type_name),
                                std::hash<std::string>{}(o.repr));
        }
    }
    return 0;
}

// A container's special kind gives the name when set; a plain one falls back to its built-in name.
std::string type_name(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Mapping: {
            const auto& kind = v.as_mapping().kind();
            return kind ? kind->name() : "dict";
        }
        case ValueKind::Sequence: {
            const Sequence& s = v.as_sequence();
            if (s.kind()) return s.kind()->name();
            switch (s.sequence_kind()) {
                case SequenceKind::List:
                    return "list";
                case SequenceKind::Tuple:
                    return "tuple";
                case SequenceKind::Set:
                    return "set";
            }
            return "list";
        }
        case ValueKind::Record:
            return v.as_record().type_name;
        case ValueKind::Object:
            return v.as_object().type_name;
        default:
            return kind_name(v.kind());
    }
}

// Differs from repr for texts, which come without quotes or escapes, and for objects, which give
// `text` instead of `repr`. Items inside a container still go through repr_of, so a text in a list
// keeps its quotes.
std::string to_string(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Null:
            return "None";
        case ValueKind::Bool:
            return v.as_bool() ? "True" : "False";
        case ValueKind::Int:
            return std::to_string(v.as_int());
        case ValueKind::Float:
            return float_text(v.as_float());
        case ValueKind::Decimal:
            return v.as_decimal().text;
        case ValueKind::Text:
            return v.as_text();
        case ValueKind::Path:
            return v.as_path().text;
        case ValueKind::Date:
            return iso_date(v.as_date());
        case ValueKind::DateTime:
            return iso_datetime(v.as_datetime(), ' ');
        case ValueKind::Time:
            return iso_time(v.as_time());
        case ValueKind::Uuid:
            return uuid_text(v.as_uuid());
        case ValueKind::Object:
            return v.as_object().text;
        default:
            return repr_of(v);
    }
}

std::string repr(const Value& v) { return repr_of(v); }

std::string repr(std::string_view text) {
    bool has_single = text.find('\'') != std::string_view::npos;
    bool has_double = text.find('"') != std::string_view::npos;
    // Double quotes are used only when they save escaping. A text with both quote characters stays
    // in single quotes, and its inner single quotes get a backslash.
    char quote = has_single && !has_double ? '"' : '\'';
    std::string out(1, quote);
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            if (c == '\\' || c == static_cast<unsigned char>(quote)) {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20 || c == 0x7f) {
                append_escape(out, c);
            } else {
                out += static_cast<char>(c);
            }
            continue;
        }
        // Bytes from 0x80 up go through the decoder, whose length tells how far to step. A
        // negative code point marks invalid input, and the byte itself is escaped, so a lone 0xff
        // shows as \xff.
        auto [cp, len] = TextTools::decode_utf8(text, i);
        if (cp < 0) {
            append_escape(out, c);  // a byte that is not valid UTF-8
        } else if (is_printable(cp)) {
            out.append(text.substr(i, len));
        } else {
            append_escape(out, static_cast<uint32_t>(cp));
        }
        i += len;
    }
    out += quote;
    return out;
}

}  // namespace Core
