#pragma once
/// The basic configuration: a root level and, when the root has no handler
/// yet (or `force` is set), one stream or file handler with a format.
///
///     basicConfig({.level = CRITICAL});                      // only critical records, to stderr
///     basicConfig({.level = DEBUG, .format = "%(name)s:%(levelname)s: %(message)s", .force =
///     true});

#include <memory>
#include <optional>
#include <string>

#include "Core/Logging/levels.hpp"

namespace Core::Logging {

class LogStream;

struct BasicConfig {
    /// The root's level; absent leaves it.
    std::optional<int> level{};
    std::string format = "%(levelname)s:%(name)s:%(message)s";
    std::optional<std::string> datefmt{};
    /// A file to log to instead of a stream.
    std::optional<std::string> filename{};
    std::string filemode = "a";
    /// The stream to log to; null means standard error.
    std::shared_ptr<LogStream> stream{};
    /// Removes and closes the root's handlers first.
    bool force = false;
};

/// Sets the root's level and, when the root has no handler (after `force`
/// removed them), adds one handler with a formatter of `format` and
/// `datefmt`.
void basicConfig(const BasicConfig& config = {});

}  // namespace Core::Logging
