#pragma once
/// The pieces of "%" formatting that the message formatting and the record
/// formatter share.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/value.hpp"

namespace Core::Logging::detail {

/// One conversion: flags, width, precision and type.
struct Conversion {
    bool left = false;   // '-'
    bool zero = false;   // '0'
    bool plus = false;   // '+'
    bool space = false;  // ' '
    bool alt = false;    // '#'
    int width = -1;
    int precision = -1;
    char type = 's';
};

/// Parses the conversion that starts at `pos` (after "%" and an optional
/// "(name)"); leaves `pos` after its type. Fails with ValueError.
Conversion parse_conversion(std::string_view fmt, size_t& pos);

void append_converted(std::string& out, const Conversion& c, const Value& v);
void append_converted(std::string& out, const Conversion& c, std::string_view text);
void append_converted(std::string& out, const Conversion& c, std::int64_t number);
void append_converted(std::string& out, const Conversion& c, double number);

}  // namespace Core::Logging::detail
