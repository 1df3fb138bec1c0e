/*
 * Maps level numbers to names and back by searching one small constant table, so both directions
 * agree. Only exact upper-case names match; `check_level` builds on the name lookup to accept a
 * number or a name held in a `Value`.
 */
#include "Core/Logging/levels.hpp"

#include <array>
#include <utility>

#include "Core/error.hpp"

namespace Core::Logging {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 6> level_names{{
    {CRITICAL, "CRITICAL"},
    {ERROR, "ERROR"},
    {WARNING, "WARNING"},
    {INFO, "INFO"},
    {DEBUG, "DEBUG"},
    {NOTSET, "NOTSET"},
}};

}  // namespace

std::string_view standard_level_name(int level) noexcept {
    for (const auto& [number, name] : level_names)
        if (number == level) return name;
    return {};
}

std::string getLevelName(int level) {
    if (auto name = standard_level_name(level); !name.empty()) return std::string(name);
    return "Level " + std::to_string(level);
}

std::optional<int> level_number(std::string_view name) noexcept {
    for (const auto& [number, level_name] : level_names)
        if (level_name == name) return number;
    // The aliases work as input only: they are not in the table, so 30 still reads "WARNING" and
    // 50 "CRITICAL".
    if (name == "WARN") return WARNING;
    if (name == "FATAL") return CRITICAL;
    return std::nullopt;
}

int check_level(const Value& level) {
    if (level.is_int()) return static_cast<int>(level.as_int());
    if (level.is_text()) {
        if (auto number = level_number(level.as_text())) return *number;
        throw ValueError("Unknown level: " + repr(level));
    }
    throw TypeError("Level not an integer or a valid string: " + repr(level));
}

}  // namespace Core::Logging
