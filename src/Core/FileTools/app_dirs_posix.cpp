/*
 * Builds the per-user and machine-wide directories from the XDG variables, with fixed fallbacks
 * under the home directory or the system paths. Each function picks a base directory and passes it
 * through for_app; the paths are only computed, and no directory is created or checked for
 * existence.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "Core/FileTools/app_dirs.hpp"

namespace Core::FileTools {

namespace {

// An unset variable and an empty one look the same to the callers.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// The XDG variable when it holds an absolute path, else `fallback`.
std::filesystem::path base(const char* variable, const std::filesystem::path& fallback) {
    const std::filesystem::path value = env(variable);
    // An empty path is not absolute, so an unset variable also leads to the fallback.
    return value.is_absolute() ? value : fallback;
}

/// The first absolute entry of a colon-separated XDG list, else `fallback`.
std::filesystem::path first_of(const char* variable, const std::filesystem::path& fallback) {
    const std::string list = env(variable);
    std::string_view rest = list;
    // Relative and empty entries are skipped: "share:/opt/data" gives "/opt/data".
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::filesystem::path entry(rest.substr(0, colon));
        if (entry.is_absolute()) return entry;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return fallback;
}

/// `dir` with the application's name and version appended (the author is
/// not part of XDG paths).
std::filesystem::path for_app(std::filesystem::path dir, const AppId& app) {
    // Without a name the version is ignored too.
    if (app.name.empty()) return dir;
    dir /= app.name;
    if (app.version && !app.version->empty()) dir /= *app.version;
    return dir;
}

}  // namespace

std::filesystem::path home_dir() {
    if (std::string home = env("HOME"); !home.empty()) return home;
    // The entry belongs to the C library and a later lookup may overwrite it; the return copies
    // the directory into a path at once.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

std::filesystem::path user_data_dir(const AppId& app) {
    return for_app(base("XDG_DATA_HOME", home_dir() / ".local" / "share"), app);
}

std::filesystem::path user_config_dir(const AppId& app) {
    return for_app(base("XDG_CONFIG_HOME", home_dir() / ".config"), app);
}

std::filesystem::path user_cache_dir(const AppId& app) {
    return for_app(base("XDG_CACHE_HOME", home_dir() / ".cache"), app);
}

std::filesystem::path user_log_dir(const AppId& app) {
    // "log" comes after the name and version, as in ".local/state/app/1.0/log".
    return for_app(base("XDG_STATE_HOME", home_dir() / ".local" / "state"), app) / "log";
}

std::filesystem::path site_data_dir(const AppId& app) {
    return for_app(first_of("XDG_DATA_DIRS", "/usr/local/share"), app);
}

std::filesystem::path site_config_dir(const AppId& app) {
    return for_app(first_of("XDG_CONFIG_DIRS", "/etc/xdg"), app);
}

}  // namespace Core::FileTools
