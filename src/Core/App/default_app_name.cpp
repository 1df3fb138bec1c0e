/*
 * Derives a fallback application name from the program's path once, in a static that concurrent
 * first callers wait for; only the last extension goes, so "app.v2.exe" gives "app.v2".
 */
#include "Core/App/default_app_name.hpp"

#include "Core/App/exe_filename.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/Platform/path_text.hpp"

namespace Core::App {

const std::string& default_app_name() {
    static const std::string name = [] {
        std::string stem = Platform::path_text(exe_filename().stem());
        Logging::get_logger("Core.App.default_app_name")
            .debug("Application name taken from main executable name: %s", stem);
        return stem;
    }();
    return name;
}

}  // namespace Core::App
