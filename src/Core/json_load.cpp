// Reading JSON text into values, keeping the text of every number.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

#include "Core/detail/json_reading.hpp"
#include "Core/json.hpp"

namespace Core::json {

namespace detail {

// Splits the number into its digits and a power of ten, then writes it back with the same value
// and precision: "1.50" becomes digits "150" with exponent -2 and comes out as "1.50", while
// "15e3" comes out as "1.5E+4". The text must already be a valid JSON number, because nothing is
// validated here.
std::string decimal_text(std::string_view number) {
    const bool negative = number.starts_with('-');
    if (negative) number.remove_prefix(1);
    const size_t e_pos = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e_pos);
    std::int64_t exponent = 0;
    if (e_pos != std::string_view::npos) {
        std::string_view exp_text = number.substr(e_pos + 1);
        const bool exp_negative = exp_text.starts_with('-');
        if (exp_text.starts_with('-') || exp_text.starts_with('+')) exp_text.remove_prefix(1);
        // Leading zeros do not count toward the limit below: "0005" leaves "5". For an exponent of
        // zeros alone the search gives npos, which the min turns into removing the whole text, so
        // the exponent stays 0.
        exp_text.remove_prefix(std::min(exp_text.find_first_not_of('0'), exp_text.size()));
        // Fifteen digits keep the exponent far inside 64 bits, even after the digit counts are
        // subtracted and added further down.
        if (exp_text.size() > 15) {
            throw JSONDecodeError("number out of range: " + std::string(number));
        }
        for (char c : exp_text) exponent = exponent * 10 + (c - '0');
        if (exp_negative) exponent = -exponent;
    }
    std::string digits;
    const size_t point = mantissa.find('.');
    if (point == std::string_view::npos) {
        digits = mantissa;
    } else {
        digits = std::string(mantissa.substr(0, point)) + std::string(mantissa.substr(point + 1));
        // Dropping the point scales the digits up, so the exponent goes down by the number of
        // decimal places: "12.5e1" gives digits "125" and exponent 1 - 1 = 0, written as "125".
        exponent -= static_cast<std::int64_t>(mantissa.size() - point - 1);
    }
    // One digit is left even for zero: "0.00" ends as digits "0" with exponent -2 and is written
    // as "0.00" again.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));

    const auto count = static_cast<std::int64_t>(digits.size());
    const std::int64_t adjusted = exponent + count - 1;
    std::string text = negative ? "-" : "";
    // The adjusted exponent is the power of ten of the first digit. Plain notation reaches down to
    // 0.000001 (adjusted -6), while 0.0000001 becomes "1E-7". A positive exponent takes the E form
    // too, since padding with zeros would add digits the source did not have.
    if (exponent <= 0 && adjusted >= -6) {
        // How many digits stand left of the point: 3 - 2 = 1 for "1.50". For "0.05" it is 1 - 2 =
        // -1, which means one zero between the point and the digit.
        const std::int64_t before_point = count + exponent;
        if (exponent == 0) {
            text += digits;
        } else if (before_point > 0) {
            text += digits.substr(0, static_cast<size_t>(before_point)) + "." +
                    digits.substr(static_cast<size_t>(before_point));
        } else {
            text += "0." + std::string(static_cast<size_t>(-before_point), '0') + digits;
        }
    } else {
        text += digits.substr(0, 1);
        if (count > 1) text += "." + digits.substr(1);
        text += adjusted >= 0 ? "E+" : "E-";
        text += std::to_string(adjusted >= 0 ? adjusted : -adjusted);
    }
    return text;
}

std::string too_deep_text() {
    return "arrays and objects nested deeper than " + std::to_string(MAX_NESTING_DEPTH) + " levels";
}

std::string parse_error_text(const nlohmann::detail::exception& e) {
    std::string message = e.what();
    // Without the library's "[json.exception.parse_error.101] " tag.
    if (message.starts_with("[json.exception.")) {
        const size_t end = message.find("] ");
        if (end != std::string::npos) message.erase(0, end + 2);
    }
    return message;
}

// Must run after a successful parse. The parser takes a NUL byte for the end of input, so it
// accepts "1\0junk" without reading the rest. A NUL inside a string is already a parse error, so
// one found here stands after the value.
void check_nothing_after_value(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return;
    // Lines and columns counted as the parser counts them, from 1.
    const std::size_t line_start = text.rfind('\n', nul) + 1;  // 0 when there is none
    const auto line =
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n') + 1;
    throw JSONDecodeError("parse error at line " + std::to_string(line) + ", column " +
                          std::to_string(nul - line_start + 1) +
                          ": syntax error while parsing value - unexpected NUL byte after the "
                          "value; expected end of input");
}

}  // namespace detail

namespace {

/// Builds the value from the parser's events.
class Builder final : public nlohmann::json_sax<detail::JsonType> {
  public:
    // Keeps a reference, so the settings have to outlive the builder.
    explicit Builder(const LoadSettings& settings) : settings_(settings) {}

    bool null() override { return add(Value()); }
    bool boolean(bool b) override { return add(Value(b)); }
    bool number_integer(number_integer_t i) override {
        return add(settings_.parse_int ? settings_.parse_int(std::to_string(i)) : Value(i));
    }
    // Values up to 9223372036854775807 fit the signed type and share its path; from
    // 9223372036854775808 on the cast would turn them negative, so they go on as text.
    bool number_unsigned(number_unsigned_t u) override {
        if (u <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            return number_integer(static_cast<number_integer_t>(u));
        }
        return big_integer(std::to_string(u));
    }
    // The double is ignored because it is already rounded; the token's text still has all the
    // digits.
    bool number_float(number_float_t, const string_t& text) override {
        // Integers beyond 64 bits come here too.
        if (text.find_first_of(".eE") == std::string::npos) return big_integer(text);
        return add(settings_.parse_float ? settings_.parse_float(text)
                                         : Value(Decimal{detail::decimal_text(text)}));
    }
    bool string(string_t& s) override { return add(Value(std::move(s))); }
    bool binary(binary_t&) override { return false; }  // not produced for JSON text

    // Returning false makes the parser stop without calling parse_error, so too_deep has to store
    // the message itself.
    bool start_object(std::size_t) override {
        if (too_deep()) return false;
        frames_.push_back({Mapping(), {}});
        return true;
    }
    // Waits in the object's own frame until its value is complete; objects nested in that value
    // have frames of their own and cannot overwrite it.
    bool key(string_t& k) override {
        frames_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return end(); }
    bool start_array(std::size_t) override {
        if (too_deep()) return false;
        frames_.push_back({Sequence(), {}});
        return true;
    }
    bool end_array() override { return end(); }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error_ = detail::parse_error_text(e);
        return false;
    }

    const std::string& error() const { return error_; }
    Value take() { return std::move(root_); }

  private:
    struct Frame {
        std::variant<Mapping, Sequence> container;
        std::string key;
    };

    // Counts the containers already open, before the new one is pushed: with a limit of 256 the
    // 256th level still opens and the 257th is refused.
    bool too_deep() {
        if (frames_.size() < MAX_NESTING_DEPTH) return false;
        error_ = detail::too_deep_text();
        return true;
    }

    bool big_integer(const std::string& text) {
        return add(settings_.parse_int ? settings_.parse_int(text)
                                       : Value(Decimal{detail::decimal_text(text)}));
    }

    bool add(Value v) {
        if (frames_.empty()) {
            root_ = std::move(v);
        } else if (auto* m = std::get_if<Mapping>(&frames_.back().container)) {
            m->set(Value(std::move(frames_.back().key)), std::move(v));
        } else {
            std::get<Sequence>(frames_.back().container).push_back(std::move(v));
        }
        return true;
    }

    // The frame is popped before add runs, so that the finished container lands in its parent, or
    // becomes the root, instead of being added to itself.
    bool end() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        return std::visit([this](auto&& c) { return add(Value(std::move(c))); },
                          std::move(frame.container));
    }

    const LoadSettings& settings_;
    std::vector<Frame> frames_;
    Value root_;
    std::string error_;
};

}  // namespace

Value loads(std::string_view text, const LoadSettings& settings) {
    Builder builder(settings);
    if (!detail::JsonType::sax_parse(text, &builder)) throw JSONDecodeError(builder.error());
    detail::check_nothing_after_value(text);
    return builder.take();
}

Value load(std::istream& stream, const LoadSettings& settings) {
    // Read whole, as the value is built whole anyway: the text is then
    // checked for bytes after the value like any other.
    const std::string text(std::istreambuf_iterator<char>(stream), {});
    return loads(text, settings);
}

}  // namespace Core::json
