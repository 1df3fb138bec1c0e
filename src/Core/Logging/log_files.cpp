/*
 * Wraps std::filesystem for the file handlers, taking and giving names as text and converting them
 * to paths inside each call. Operations that change or list the file system collect an error code
 * and hand it to `fail`, which raises it as an OSError. No state is kept between calls.
 */
#include "Core/Logging/log_files.hpp"

#include <system_error>

#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core::Logging::detail {

namespace {

namespace fs = std::filesystem;

/// The failure of a file operation, worded like failed system calls.
[[noreturn]] void fail(const std::error_code& ec, const std::string& name) {
    // A system-specific code is first mapped to its portable errno; a code without such a match
    // keeps the system's own message and number.
    std::error_condition condition = ec.default_error_condition();
    if (condition.category() == std::generic_category())
        throw OSError::from_errno(condition.value(), name);
    throw OSError(ec.message() + ": " + repr(name), ec.value(), name);
}

}  // namespace

std::string stdio_write_mode(std::string_view mode) {
    std::string m;
    for (char c : mode)
        if (c != 't' && c != 'b') m += c;
    if (m != "a" && m != "w" && m != "x")
        throw ValueError("invalid mode for a log file: " + repr(mode));
    // C stdio has no mode that begins with "x": exclusive creation is a suffix of "w". The mode
    // "at" loses its "t" above and gives "ab".
    return m == "x" ? "wbx" : m + "b";
}

using Platform::path_from_text;
using Platform::path_text;

bool file_exists(const std::string& name) {
    std::error_code ec;
    return fs::exists(path_from_text(name), ec);
}

bool absent_or_regular_file(const std::string& name) {
    std::error_code ec;
    fs::file_status status = fs::status(path_from_text(name), ec);
    return !fs::exists(status) || fs::is_regular_file(status);
}

void rename_file(const std::string& source, const std::string& dest) {
    std::error_code ec;
    fs::rename(path_from_text(source), path_from_text(dest), ec);
    if (ec) fail(ec, source);
}

void remove_file(const std::string& name) {
    std::error_code ec;
    // A file that is already gone is no error: `remove` then returns false and leaves `ec` clear.
    fs::remove(path_from_text(name), ec);
    if (ec) fail(ec, name);
}

std::vector<std::string> directory_entries(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // Steps with `increment(ec)` because `++` would throw the library's own exception; a failure
    // ends the loop and is raised below.
    for (fs::directory_iterator it(path_from_text(dir), ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(path_text(it->path().filename()));
    if (ec) fail(ec, dir);
    return names;
}

std::string absolute_path(const std::string& filename) {
    return path_text(fs::absolute(path_from_text(filename)).lexically_normal());
}

std::string make_parent_directories(std::string name) {
    // The directory of the absolute name, as the handler will open it.
    fs::path dir = path_from_text(absolute_path(name)).parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) fail(ec, path_text(dir));
    return name;
}

}  // namespace Core::Logging::detail
