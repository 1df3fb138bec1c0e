#include "Halvern/detail/vyr/show_warning.hpp"

#include <string>
#include <string_view>

#include "Core/CmdLine/colored.hpp"
#include "Core/console_stream.hpp"

namespace Halvern::detail::vyr {

namespace {

std::string category_label(const std::string& category) {
    return category == "UserWarning" ? "User warning" : category;
}

// Source names are made relative to the project by the build; a compiler
// cache that compiles from the build directory leaves "../" steps in front.
std::string_view project_relative(std::string_view filename) {
    for (;;) {
        if (filename.starts_with("../")) {
            filename.remove_prefix(3);
        } else if (filename.starts_with("./")) {
            filename.remove_prefix(2);
        } else {
            return filename;
        }
    }
}

}  // namespace

void _show_warning(const Core::Warning& warning) {
    const std::string place = std::string(project_relative(warning.filename)) + ":" +
                              std::to_string(warning.lineno) + ": ";
    Core::ConsoleStream& err = Core::stderr_stream();
    auto hold = err.lock();
    err.write_line(Core::CmdLine::dark_gray(place) + category_label(warning.category) + ": " +
                   Core::CmdLine::yellow(warning.message));
    err.flush();
}

void install_show_warning() { Core::set_show_warning(&_show_warning); }

}  // namespace Halvern::detail::vyr
