#include <cstdlib>

#include "Core/FileTools/app_dirs.hpp"

namespace Core::FileTools {

namespace {

std::filesystem::path env_path(const wchar_t* name, const std::filesystem::path& fallback) {
    const wchar_t* value = ::_wgetenv(name);
    return value && *value ? std::filesystem::path(value) : fallback;
}

std::filesystem::path local_app_data() {
    return env_path(L"LOCALAPPDATA", home_dir() / "AppData" / "Local");
}

std::filesystem::path program_data() { return env_path(L"PROGRAMDATA", "C:\\ProgramData"); }

/// `dir` with the author (the name when no author is given), the name and
/// the version appended.
std::filesystem::path for_app(std::filesystem::path dir, const AppId& app) {
    if (app.name.empty()) return dir;
    dir /= std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(
        (app.author && !app.author->empty() ? *app.author : app.name).c_str())));
    dir /= std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(app.name.c_str())));
    if (app.version && !app.version->empty()) {
        dir /= std::filesystem::path(
            std::u8string(reinterpret_cast<const char8_t*>(app.version->c_str())));
    }
    return dir;
}

}  // namespace

std::filesystem::path home_dir() { return env_path(L"USERPROFILE", "C:\\"); }

std::filesystem::path user_data_dir(const AppId& app) { return for_app(local_app_data(), app); }
std::filesystem::path user_config_dir(const AppId& app) { return for_app(local_app_data(), app); }
std::filesystem::path user_cache_dir(const AppId& app) {
    return for_app(local_app_data(), app) / "Cache";
}
std::filesystem::path user_log_dir(const AppId& app) {
    return for_app(local_app_data(), app) / "Logs";
}
std::filesystem::path site_data_dir(const AppId& app) { return for_app(program_data(), app); }
std::filesystem::path site_config_dir(const AppId& app) { return for_app(program_data(), app); }

}  // namespace Core::FileTools
