#pragma once
/// Paths as UTF-8 text: the form of every message, document, argument and
/// setting, whatever form the system gives its paths (UTF-16 on Windows).

#include <filesystem>
#include <string>
#include <string_view>

#include "Core/value.hpp"

namespace Core::Platform {

/// A path's text in UTF-8.
std::string path_text(const std::filesystem::path& path);

/// The path that the UTF-8 text `text` names.
std::filesystem::path path_from_text(std::string_view text);

/// A path as a value: its text with the running system's flavour, shown as
/// the system writes paths.
PathValue path_value(const std::filesystem::path& path);

}  // namespace Core::Platform
