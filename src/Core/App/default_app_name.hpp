#pragma once
/// `default_app_name`: the application's name when none is given.

#include <string>

namespace Core::App {

/// The file name of `exe_filename` without its last extension
/// ("veruvizaver" for "C:\bin\veruvizaver.exe"). Computed on first use,
/// logged once at debug level on "Core.App.default_app_name" ("Application
/// name taken from main executable name: %s"), then kept for the life of
/// the process.
const std::string& default_app_name();

}  // namespace Core::App
