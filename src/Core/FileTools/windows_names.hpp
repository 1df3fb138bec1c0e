#pragma once
/// Names that a Windows file system refuses or reads as something else than
/// a file below the destination: reserved device names ("CON", "nul.txt"),
/// components that end with a dot or a space (Windows drops them), ":"
/// (drives and data streams), backslashes (separators on Windows), drive and
/// UNC prefixes, characters Windows does not allow, components longer than
/// Windows allows. Payloads made on any system may hold such names, so they
/// are refused on every system, before anything is written.
///
///     windows_name_problem("bin/tool.exe");  // absent
///     windows_name_problem("bin/NUL.txt");   // "names the reserved Windows device 'NUL'"
///     check_windows_name("a\\b");            // ValueError: 'a\\b' holds a backslash, ...

#include <optional>
#include <string>
#include <string_view>

namespace Core::FileTools {

/// The longest component, in UTF-16 code units, that Windows file systems
/// accept.
inline constexpr std::size_t WINDOWS_MAX_COMPONENT_LENGTH = 255;

/// Why `name`, a relative path with "/" between its components as a manifest
/// or an archive names a member, cannot be written as that file on Windows;
/// absent when it can. Absolute names and ".." are left to the caller.
std::optional<std::string> windows_name_problem(std::string_view name);

/// Fails with ValueError "{name!r} {problem}" when `windows_name_problem`
/// finds one.
void check_windows_name(std::string_view name);

}  // namespace Core::FileTools
