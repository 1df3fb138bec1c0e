#pragma once
// The environment variables that place the per-user and machine-wide
// directories, each with the subdirectory of a test's fresh directory that
// stands in for it, and where the directories then are.

#include <array>
#include <string>
#include <utility>

namespace test_support {

#ifdef _WIN32
inline constexpr std::array<std::pair<const char*, const char*>, 3> kFreshUserDirs = {{
    {"USERPROFILE", "home"},
    {"LOCALAPPDATA", "local"},
    {"PROGRAMDATA", "site"},
}};
#else
inline constexpr std::array<std::pair<const char*, const char*>, 7> kFreshUserDirs = {{
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_CONFIG_DIRS", "site-config"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_DATA_DIRS", "site-data"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_STATE_HOME", "state"},
}};
#endif

/// The directories that kFreshUserDirs gives, relative to the fresh
/// directory; those not specific to any application.
struct FreshUserDirLayout {
    const char* home;
    const char* user_config;
    const char* site_config;
    const char* user_log;
};

#ifdef _WIN32
inline constexpr FreshUserDirLayout kFreshLayout = {"home", "local", "site", "local/Logs"};
#else
inline constexpr FreshUserDirLayout kFreshLayout = {"home", "config", "site-config", "state/log"};
#endif

/// The configuration directory of application `app` in `base` (the per-user
/// or the machine-wide one of kFreshLayout): on Windows under the author,
/// which is the application's name when it has none.
inline std::string app_config_dir(const char* base, const std::string& app) {
#ifdef _WIN32
    return std::string(base) + "/" + app + "/" + app;
#else
    return std::string(base) + "/" + app;
#endif
}

}  // namespace test_support
