#pragma once
/// Files and directories in the transcript: a file write as "echo" lines
/// with redirections, work in a directory between "pushd" and "popd".
///
///     echo_write_file("out.txt", "a\n\nb\n");
///     // echo a> out.txt
///     // echo.>> out.txt
///     // echo b>> out.txt
///     {
///         auto in_dir = echo_cwd("C:\\work");   // pushd C:\work
///         ...
///     }                                        // popd, also on failure

#include <filesystem>
#include <optional>
#include <string>

#include "Halvern/detail/vyr/echo.hpp"

namespace Halvern::detail::vyr {

/// Echoes the lines that write `contents` to `filename` (absent: the file's
/// own text, written anew): each line as "echo {line}" ("echo." for an empty
/// one) with ">" (">>" when appending) on the first line and ">>" on the
/// others, then a blank and the file name; with the settings of `options`.
/// Nothing in quiet mode. A file that cannot be read fails with UserError
/// "while reading {filename!r}" caused by the failure.
void echo_write_file(const std::filesystem::path& filename,
                     const std::optional<std::string>& contents = std::nullopt, bool append = false,
                     const EchoOptions& options = {});

/// A scope that shows that its body works in the directory `wd`: "pushd
/// {wd}" when it begins and "popd" when it ends, also when the body fails,
/// in `scm_style`. Without `wd` it shows nothing. The working directory
/// itself does not change.
class EchoCwd {
  public:
    explicit EchoCwd(std::optional<std::filesystem::path> wd);
    ~EchoCwd();
    EchoCwd(const EchoCwd&) = delete;
    EchoCwd& operator=(const EchoCwd&) = delete;

  private:
    bool shown_ = false;
};

/// `EchoCwd` for `wd` (a path or absent).
[[nodiscard]] inline EchoCwd echo_cwd(std::optional<std::filesystem::path> wd) {
    return EchoCwd(std::move(wd));
}

/// Whether the directory has no entries; OSError when it cannot be read.
bool is_dir_empty(const std::filesystem::path& dir_);

}  // namespace Halvern::detail::vyr
