#pragma once
/// JSON reading and writing of values that keeps decimal numbers exact in
/// both directions.
///
///     json::dumps(Mapping{{"a", Decimal{"0.10"}}});  // "{\n    \"a\": 0.10\n}"
///     json::loads("[1, 1.50]");                      // [1, Decimal('1.50')]
///
/// Writing turns paths into their text, UUIDs into their hyphenated form
/// ("12345678-1234-5678-1234-567812345678"), dates into YYYY-MM-DD, date-times into
/// their ISO 8601 form with "T" (the fraction of a second only when not zero,
/// the UTC offset when there is one), and tuples and sets into arrays. By
/// default it indents by four spaces and writes non-ASCII characters as they
/// are. Reading gives numbers with a fraction or an exponent as exact
/// decimals, integers as integers, objects as mappings in document order.

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core::json {

/// Malformed JSON text.
CORE_DECLARE_ERROR(JSONDecodeError, ValueError);

/// The deepest nesting of arrays and objects that reading accepts: deeper
/// text fails with JSONDecodeError instead of exhausting the stack of the
/// code that walks the values.
inline constexpr std::size_t MAX_NESTING_DEPTH = 256;

/// Writes the values whose kind the JSON writer does not know (it knows
/// null, bools, integers, floats, texts, mappings and sequences).
class JsonEncoder {
  public:
    virtual ~JsonEncoder() = default;
    /// Appends the JSON text of `value` to `out`. This encoder knows no
    /// further kinds: it fails with TypeError "Object of type {type} is not
    /// JSON serializable".
    virtual void encode_other(const Value& value, std::string& out) const;
};

/// The encoder that also writes exact decimals, as their decimal text
/// without quotes (so 0.10 stays 0.10).
class DecimalJsonEncoder : public JsonEncoder {
  public:
    void encode_other(const Value& value, std::string& out) const override;
};

/// Settings of `dumps` and `dump`.
struct DumpSettings {
    /// Spaces per nesting level, each member and element on its own line;
    /// absent: everything on one line (", " and ": " between items).
    std::optional<int> indent = 4;
    /// Writes every character outside ASCII as a \u escape (surrogate pairs
    /// outside the basic plane).
    bool ensure_ascii = false;
    /// Absent: a DecimalJsonEncoder.
    std::shared_ptr<const JsonEncoder> encoder = nullptr;
};

/// The JSON text of `obj`, with no final line break. Fails with TypeError for
/// values the encoder cannot write (and for mapping keys other than texts,
/// numbers, bools and null), with ValueError for text that is not UTF-8.
std::string dumps(const Value& obj, const DumpSettings& settings = {});
/// Writes `dumps(obj, settings)` to `stream`.
void dump(const Value& obj, std::ostream& stream, const DumpSettings& settings = {});

/// Settings of `loads` and `load`.
struct LoadSettings {
    /// Makes the value of a number with a fraction or an exponent from its
    /// text; absent: the exact decimal.
    std::function<Value(std::string_view)> parse_float = nullptr;
    /// Makes the value of an integer from its text; absent: the integer, or
    /// the exact decimal when it lies beyond 64 bits.
    std::function<Value(std::string_view)> parse_int = nullptr;
};

/// The value of the JSON text. Fails with JSONDecodeError for malformed
/// text, also for anything but blanks after the value.
Value loads(std::string_view text, const LoadSettings& settings = {});
/// The value of the JSON text read from `stream` to its end.
Value load(std::istream& stream, const LoadSettings& settings = {});

}  // namespace Core::json
