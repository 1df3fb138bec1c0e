#pragma once
/// Times of day written by people in configuration files.

#include <string_view>

#include "Core/value.hpp"

namespace Common {

/// The time of day of "HH:MM" or "HH:MM:SS" ("11:23", "7:05:30"): hours 0
/// to 23 with one or two digits, minutes and seconds 00 to 59. Fails with
/// ValueError "Invalid time of day '25:00': expected HH:MM or HH:MM:SS".
Core::Time parse_time(std::string_view text);

}  // namespace Common
