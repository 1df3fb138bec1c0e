// The known folders of Windows: per-user data under the local application
// data folder, machine-wide data under the program data folder. The
// environment's USERPROFILE, LOCALAPPDATA and PROGRAMDATA come first when
// they hold an absolute path: the system sets them to the known folders, and
// a user or a test can move the directories of one process with them, as
// HOME and the XDG variables do on other systems.
#include <windows.h>
// shlobj.h and knownfolders.h need the types of windows.h first.
#include <knownfolders.h>
#include <shlobj.h>

#include <iterator>

#include "Core/FileTools/app_dirs.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/Platform/windows_error.hpp"

namespace Core::FileTools {

namespace {

std::filesystem::path known_folder(const KNOWNFOLDERID& id, const wchar_t* variable) {
    wchar_t value[MAX_PATH * 4];
    const DWORD length = GetEnvironmentVariableW(variable, value, std::size(value));
    if (length > 0 && length < std::size(value)) {
        const std::filesystem::path path(std::wstring(value, length));
        if (path.is_absolute()) return path;
    }
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    if (FAILED(result)) {
        CoTaskMemFree(path);
        throw Platform::windows_os_error(static_cast<unsigned long>(result) & 0xFFFF);
    }
    std::filesystem::path folder(path);
    CoTaskMemFree(path);
    return folder;
}

/// `dir` with the author (the name when no author is given), the name and
/// the version appended.
std::filesystem::path for_app(std::filesystem::path dir, const AppId& app) {
    if (app.name.empty()) return dir;
    dir /= Platform::path_from_text(app.author && !app.author->empty() ? *app.author : app.name);
    dir /= Platform::path_from_text(app.name);
    if (app.version && !app.version->empty()) dir /= Platform::path_from_text(*app.version);
    return dir;
}

std::filesystem::path local_app_data(const AppId& app) {
    return for_app(known_folder(FOLDERID_LocalAppData, L"LOCALAPPDATA"), app);
}

std::filesystem::path program_data(const AppId& app) {
    return for_app(known_folder(FOLDERID_ProgramData, L"PROGRAMDATA"), app);
}

}  // namespace

std::filesystem::path home_dir() { return known_folder(FOLDERID_Profile, L"USERPROFILE"); }

std::filesystem::path user_data_dir(const AppId& app) { return local_app_data(app); }
std::filesystem::path user_config_dir(const AppId& app) { return local_app_data(app); }
std::filesystem::path user_cache_dir(const AppId& app) { return local_app_data(app) / "Cache"; }
std::filesystem::path user_log_dir(const AppId& app) { return local_app_data(app) / "Logs"; }
std::filesystem::path site_data_dir(const AppId& app) { return program_data(app); }
std::filesystem::path site_config_dir(const AppId& app) { return program_data(app); }

}  // namespace Core::FileTools
