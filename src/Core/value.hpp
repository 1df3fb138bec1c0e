#pragma once
/// `Value`: the one dynamic value type of the system. Configurations, JSON and
/// YAML documents, call arguments of traced functions and everything that is
/// hidden before display are values of this type.
///
/// A value is one of: null (the absent value), bool, integer, float, exact
/// decimal, text, path, date, date-time, time, UUID, mapping (insertion-ordered,
/// any scalar key), sequence (list, tuple or set), record (a type name with
/// ordered fields) or an opaque object (a type name with a text form and a
/// representation). Any value may in addition be confidential: it behaves as
/// its plain value everywhere and knows its hidden form.
///
///     Value v = Mapping{{"a", 1}, {"b", Sequence{1.5, "x"}}};
///     repr(v);       // "{'a': 1, 'b': [1.5, 'x']}"
///     to_string(v);  // same: a container's text form is its representation

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Core {

class Value;

/// The kind of a value, in the order of the alternatives.
enum class ValueKind {
    Null,
    Bool,
    Int,
    Float,
    Decimal,
    Text,
    Path,
    Date,
    DateTime,
    Time,
    Uuid,
    Mapping,
    Sequence,
    Record,
    Object,
};

/// An exact decimal number kept as its canonical text ("1.50", "-0.005",
/// "1E+3"), so that no digit is lost between reading and writing.
struct Decimal {
    std::string text;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

/// A file-system path with the rules of one system.
enum class PathFlavour { Posix, Windows };
struct PathValue {
    std::string text;  ///< as given, with the flavour's separators
    PathFlavour flavour = PathFlavour::Posix;
    friend bool operator==(const PathValue&, const PathValue&) = default;
};

struct Date {
    int year = 1970, month = 1, day = 1;
    friend auto operator<=>(const Date&, const Date&) = default;
};

/// A time of day, optionally with an offset from UTC.
struct Time {
    int hour = 0, minute = 0, second = 0;
    int microsecond = 0;
    std::optional<int> utc_offset_seconds;  ///< absent: a naive time
    friend bool operator==(const Time&, const Time&) = default;
};

struct DateTime {
    Core::Date date;
    Core::Time time;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// A universally unique identifier: its 16 bytes in the order of its text
/// form. `Core/uuid.hpp` reads and writes that form.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};
    friend bool operator==(const Uuid&, const Uuid&) = default;
};

/// What a container is besides its entries: plain, or a special kind (the
/// configuration mapping with its source table, the comment-carrying YAML
/// kinds). A walk that rebuilds a container asks its kind for a new, empty
/// container of the same kind.
class ContainerKind {
  public:
    virtual ~ContainerKind() = default;
    /// The kind's name for representations and diagnostics ("ConfigDict").
    virtual std::string name() const = 0;
    /// The kind of a rebuilt container (the same object for stateless kinds;
    /// a fresh one for kinds that carry per-instance data).
    virtual std::shared_ptr<const ContainerKind> make_empty() const = 0;
};

/// Insertion-ordered mapping with any scalar key. Assigning to an existing
/// key keeps its position. Lookups are fast for large mappings too.
class Mapping {
  public:
    using Entry = std::pair<Value, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    Mapping();
    Mapping(std::initializer_list<Entry> entries);
    Mapping(const Mapping&);
    Mapping(Mapping&&) noexcept;
    Mapping& operator=(const Mapping&);
    Mapping& operator=(Mapping&&) noexcept;
    ~Mapping();

    size_t size() const noexcept;
    bool empty() const noexcept;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;
    /// Values may be changed in place; keys must not be.
    iterator begin() noexcept;
    iterator end() noexcept;

    bool contains(const Value& key) const;
    /// The value under `key`, or null when there is none.
    const Value* find(const Value& key) const;
    Value* find(const Value& key);
    /// The value under `key`; fails with KeyError (the key's representation)
    /// when there is none.
    const Value& at(const Value& key) const;
    /// Sets `key` (appended when new, replaced in place otherwise).
    void set(Value key, Value value);
    /// The value under `key`, inserted as null when new.
    Value& operator[](const Value& key);
    /// Removes `key`; returns whether it was there.
    bool erase(const Value& key);

    const std::shared_ptr<const ContainerKind>& kind() const noexcept { return kind_; }
    void set_kind(std::shared_ptr<const ContainerKind> kind) { kind_ = std::move(kind); }

    /// Equal entries in the same order (kinds are not compared).
    friend bool operator==(const Mapping& a, const Mapping& b);

  private:
    struct Index;
    /// The entry position of `key`, or size() when there is none.
    size_t position(const Value& key) const;
    void rebuild_index();

    std::vector<Entry> entries_;
    std::shared_ptr<const ContainerKind> kind_;
    std::unique_ptr<Index> index_;  // kept for large mappings
};

/// A sequence: growable list, fixed-length tuple or set (unique items,
/// kept in insertion order).
enum class SequenceKind { List, Tuple, Set };

class Sequence {
  public:
    using const_iterator = std::vector<Value>::const_iterator;
    using iterator = std::vector<Value>::iterator;

    Sequence() = default;
    Sequence(std::initializer_list<Value> items, SequenceKind kind = SequenceKind::List);
    explicit Sequence(std::vector<Value> items, SequenceKind kind = SequenceKind::List);

    size_t size() const noexcept;
    bool empty() const noexcept;
    const Value& operator[](size_t i) const;
    Value& operator[](size_t i);
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;
    iterator begin() noexcept;
    iterator end() noexcept;
    void push_back(Value v);
    const std::vector<Value>& items() const noexcept { return items_; }

    SequenceKind sequence_kind() const noexcept { return sequence_kind_; }
    const std::shared_ptr<const ContainerKind>& kind() const noexcept { return kind_; }
    void set_kind(std::shared_ptr<const ContainerKind> kind) { kind_ = std::move(kind); }

    friend bool operator==(const Sequence& a, const Sequence& b);

  private:
    std::vector<Value> items_;
    SequenceKind sequence_kind_ = SequenceKind::List;
    std::shared_ptr<const ContainerKind> kind_;
};

/// A record: a type name with named fields in declaration order. It can give
/// its fields as a mapping and be constructed again from one.
struct Record {
    std::string type_name;
    std::vector<std::pair<std::string, Value>> fields;
    friend bool operator==(const Record&, const Record&);
};

/// An object of a kind the value type does not model (a function, a class):
/// a type name, a text form and a representation.
struct Object {
    std::string type_name;
    std::string text;
    std::string repr;
    friend bool operator==(const Object&, const Object&) = default;
};

/// How a confidential value is hidden. Shared by every copy of the value.
class Confidential {
  public:
    virtual ~Confidential() = default;
    /// The family member's name ("ConfidentialStr").
    virtual std::string kind_name() const = 0;
    /// The hidden form of `plain` (the value that carries this marker).
    virtual Value hide(const Value& plain) const = 0;
};

class Value {
  public:
    using Storage =
        std::variant<std::monostate, bool, int64_t, double, Decimal, std::string, PathValue, Date,
                     DateTime, Time, Uuid, Mapping, Sequence, Record, Object>;

    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(bool b) : data_(b) {}
    Value(int i) : data_(int64_t{i}) {}
    Value(long i) : data_(int64_t{i}) {}
    Value(long long i) : data_(int64_t{i}) {}
    Value(unsigned i) : data_(int64_t{i}) {}
    Value(unsigned long i) : data_(static_cast<int64_t>(i)) {}
    Value(unsigned long long i) : data_(static_cast<int64_t>(i)) {}
    Value(double d) : data_(d) {}
    Value(Decimal d) : data_(std::move(d)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(PathValue p) : data_(std::move(p)) {}
    Value(Date d) : data_(d) {}
    Value(DateTime d) : data_(d) {}
    Value(Time t) : data_(t) {}
    Value(Uuid u) : data_(u) {}
    Value(Mapping m) : data_(std::move(m)) {}
    Value(Sequence s) : data_(std::move(s)) {}
    Value(Record r) : data_(std::move(r)) {}
    Value(Object o) : data_(std::move(o)) {}

    ValueKind kind() const noexcept { return static_cast<ValueKind>(data_.index()); }
    bool is_null() const noexcept { return kind() == ValueKind::Null; }
    bool is_bool() const noexcept { return kind() == ValueKind::Bool; }
    bool is_int() const noexcept { return kind() == ValueKind::Int; }
    bool is_float() const noexcept { return kind() == ValueKind::Float; }
    bool is_decimal() const noexcept { return kind() == ValueKind::Decimal; }
    bool is_text() const noexcept { return kind() == ValueKind::Text; }
    bool is_path() const noexcept { return kind() == ValueKind::Path; }
    bool is_mapping() const noexcept { return kind() == ValueKind::Mapping; }
    bool is_sequence() const noexcept { return kind() == ValueKind::Sequence; }
    bool is_record() const noexcept { return kind() == ValueKind::Record; }
    /// Neither a mapping nor a sequence (texts are scalars).
    bool is_scalar() const noexcept { return !is_mapping() && !is_sequence(); }

    /// Typed access; each fails with TypeError naming the expected and the
    /// actual kind when the value is of another kind.
    bool as_bool() const;
    int64_t as_int() const;
    double as_float() const;  ///< integers are converted
    const Decimal& as_decimal() const;
    const std::string& as_text() const;
    const PathValue& as_path() const;
    const Date& as_date() const;
    const DateTime& as_datetime() const;
    const Time& as_time() const;
    const Uuid& as_uuid() const;
    const Mapping& as_mapping() const;
    Mapping& as_mapping();
    const Sequence& as_sequence() const;
    Sequence& as_sequence();
    const Record& as_record() const;
    const Object& as_object() const;

    const Storage& storage() const noexcept { return data_; }

    /// Truth test as for the dynamic language: null, false, 0, 0.0, empty
    /// text and empty containers are false.
    explicit operator bool() const noexcept;

    /// Confidential values: the marker says how the value is hidden.
    bool is_confidential() const noexcept { return confidential_ != nullptr; }
    const std::shared_ptr<const Confidential>& confidential() const noexcept {
        return confidential_;
    }
    /// This value marked confidential with `how`.
    Value with_confidential(std::shared_ptr<const Confidential> how) const&;
    Value with_confidential(std::shared_ptr<const Confidential> how) &&;
    /// The plain value without its confidential marker.
    Value without_confidential() const;
    /// The hidden form when confidential, else a copy of the value.
    Value hidden() const;

    /// Equality of plain values (markers are not compared); an integer and a
    /// float compare by number, a bool is not equal to an integer.
    friend bool operator==(const Value& a, const Value& b);

  private:
    Storage data_;
    std::shared_ptr<const Confidential> confidential_;
};

// Container accessors, defined here where Value is complete.
inline size_t Mapping::size() const noexcept { return entries_.size(); }
inline bool Mapping::empty() const noexcept { return entries_.empty(); }
inline Mapping::const_iterator Mapping::begin() const noexcept { return entries_.begin(); }
inline Mapping::const_iterator Mapping::end() const noexcept { return entries_.end(); }
inline Mapping::iterator Mapping::begin() noexcept { return entries_.begin(); }
inline Mapping::iterator Mapping::end() noexcept { return entries_.end(); }
inline size_t Sequence::size() const noexcept { return items_.size(); }
inline bool Sequence::empty() const noexcept { return items_.empty(); }
inline const Value& Sequence::operator[](size_t i) const { return items_[i]; }
inline Value& Sequence::operator[](size_t i) { return items_[i]; }
inline Sequence::const_iterator Sequence::begin() const noexcept { return items_.begin(); }
inline Sequence::const_iterator Sequence::end() const noexcept { return items_.end(); }
inline Sequence::iterator Sequence::begin() noexcept { return items_.begin(); }
inline Sequence::iterator Sequence::end() noexcept { return items_.end(); }

/// Hash consistent with equality, for mapping keys.
size_t hash_value(const Value& v);

/// The kind's name for messages: "None", "bool", "int", "float", "Decimal",
/// "str", "Path", "date", "datetime", "time", "UUID", "dict",
/// "list"/"tuple"/"set", a record's type name, an object's type name.
std::string type_name(const Value& v);

/// Text form: a text is itself, a path its text, null "None", a bool
/// "True"/"False", numbers as the dynamic language prints them ("1.0",
/// "1e+16", "inf"), dates in ISO form ("2024-01-02", "2024-01-02 03:04:05+01:00"),
/// a UUID in its hyphenated form ("12345678-1234-5678-1234-567812345678"),
/// a container, record or object its representation.
std::string to_string(const Value& v);

/// Representation: a text between single quotes with a backslash doubled and
/// line feed, carriage return, tab and other non-printable characters written
/// as escapes ('\n', '\x1b', '\u200b'); a text with a single quote and no
/// double quote goes between double quotes. Containers as `{'a': 1}`,
/// `[1, 2]`, `(1,)`, `{1, 2}`; records as `Name(a=1, b='x')`; paths as
/// `PosixPath('a/b')` / `WindowsPath('a/b')`; decimals as `Decimal('1.5')`;
/// dates as `datetime.date(2024, 1, 2)`; UUIDs as
/// `UUID('12345678-1234-5678-1234-567812345678')`.
std::string repr(const Value& v);
/// The representation of a text alone.
std::string repr(std::string_view text);
inline std::string repr(const std::string& text) { return repr(std::string_view(text)); }
inline std::string repr(const char* text) { return repr(std::string_view(text)); }

/// A mapping key for lookups by text.
inline Value key(std::string_view k) { return Value(k); }

}  // namespace Core
