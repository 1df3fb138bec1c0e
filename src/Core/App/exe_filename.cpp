/*
 * Keeps the path the program was started with and finds its directory. The path is settled on the
 * first call and stays the same afterwards, even if the current directory changes.
 */
#include "Core/App/exe_filename.hpp"

#include "Core/Logging/logger.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/process_arguments.hpp"
#include "Core/resources.hpp"

namespace Core::App {

const std::filesystem::path& exe_filename() {
    static const std::filesystem::path filename = [] {
        const std::string& started_as = process_program_path();
        std::filesystem::path path = started_as.empty() ? resources::detail::running_executable()
                                                        : Platform::path_from_text(started_as);
        Logging::get_logger("Core.App.exe_filename").debug("Executable filename: %s", path);
        return path;
    }();
    return filename;
}

std::filesystem::path exe_directory(const std::filesystem::path& started_as) {
    // "bin/tool" gives "bin". A bare "tool" has no directory part, so the running executable is
    // asked instead of taking the current directory.
    if (started_as.has_parent_path()) return started_as.parent_path();
    return resources::detail::running_executable().parent_path();
}

}  // namespace Core::App
