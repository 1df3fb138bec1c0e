#pragma once
/// Standard per-user and machine-wide directories of an application: the
/// XDG base directories on Linux (`~/.config/<app>`, `/etc/xdg/<app>`,
/// `~/.local/state/<app>/log`, ...), the known folders on Windows
/// (`%LOCALAPPDATA%\<author>\<app>`, ...). An application with an empty
/// name gives the directories that are not specific to any application.
///
///     user_log_dir({.name = "veruvizaver"})  // ~/.local/state/veruvizaver/log

#include <filesystem>
#include <optional>
#include <string>

namespace Core::FileTools {

/// Who the directories are for; every part may be empty.
struct AppId {
    std::string name;
    std::optional<std::string> author{};
    std::optional<std::string> version{};
};

/// The user's home directory.
std::filesystem::path home_dir();

std::filesystem::path user_data_dir(const AppId& app = {});
std::filesystem::path user_config_dir(const AppId& app = {});
std::filesystem::path user_cache_dir(const AppId& app = {});
std::filesystem::path user_log_dir(const AppId& app = {});
std::filesystem::path site_data_dir(const AppId& app = {});
std::filesystem::path site_config_dir(const AppId& app = {});

}  // namespace Core::FileTools
