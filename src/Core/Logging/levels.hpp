#pragma once
/// The logging levels and their names.

#include <optional>
#include <string>
#include <string_view>

#include "Core/value.hpp"

namespace Core::Logging {

inline constexpr int NOTSET = 0;
inline constexpr int DEBUG = 10;
inline constexpr int INFO = 20;
inline constexpr int WARNING = 30;
inline constexpr int ERROR = 40;
inline constexpr int CRITICAL = 50;

/// The name of a level: "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL",
/// "NOTSET"; any other number gives "Level N".
std::string getLevelName(int level);

/// The name of a standard level as a view of static text; empty for others.
std::string_view standard_level_name(int level) noexcept;

/// The number of a level name ("WARNING" -> 30); absent for unknown names.
std::optional<int> level_number(std::string_view name) noexcept;

/// A level given as a number or as a level name. Fails with ValueError
/// "Unknown level: 'X'" for an unknown name and with TypeError "Level not an
/// integer or a valid string: V" for anything else.
int check_level(const Value& level);

}  // namespace Core::Logging
