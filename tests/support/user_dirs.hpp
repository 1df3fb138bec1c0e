#pragma once
// The environment variables that place the per-user and machine-wide
// directories, each with the subdirectory of a test's fresh directory that
// stands in for it.

#include <array>
#include <utility>

namespace test_support {

inline constexpr std::array<std::pair<const char*, const char*>, 7> kFreshUserDirs = {{
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_CONFIG_DIRS", "site-config"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_DATA_DIRS", "site-data"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_STATE_HOME", "state"},
}};

}  // namespace test_support
