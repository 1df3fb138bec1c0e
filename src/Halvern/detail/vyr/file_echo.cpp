/*
 * Shows file writes and work in a directory as commands in the transcript without carrying them
 * out: no file is written and no directory changed here. A write becomes one "echo" command per
 * line of text, and a scope object pairs "pushd" with "popd".
 */
#include "Halvern/detail/vyr/file_echo.hpp"

#include <system_error>

#include "Core/App/operation_context.hpp"
#include "Core/App/read_user_text_file.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/TextTools/str_methods.hpp"
#include "Core/error.hpp"
#include "Halvern/detail/vyr/cmdline_echo.hpp"

namespace Halvern::detail::vyr {

void echo_write_file(const std::filesystem::path& filename,
                     const std::optional<std::string>& contents, bool append,
                     const EchoOptions& options) {
    // Tested before any reading, so in quiet mode an unreadable file causes no failure.
    if (Core::CmdLine::debug_ctx.quiet()) return;
    std::string text;
    if (contents) {
        text = *contents;
    } else {
        text = Core::App::operation_context(
            "reading " + Core::repr(Core::Platform::path_text(filename)),
            [&] { return Core::App::read_user_text_file(filename); });
        // The text is now the file's whole content, so the first line has to start the file anew
        // with ">" whatever the caller passed.
        append = false;
    }
    const std::vector<std::string> lines = Core::TextTools::splitlines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string redirection = i > 0 || append ? ">>" : ">";
        const std::string part = lines[i].empty() ? "." : " " + lines[i];
        echo("echo" + part + redirection + " " + Core::Platform::path_text(filename), options);
    }
}

EchoCwd::EchoCwd(std::optional<std::filesystem::path> wd) {
    if (!wd) return;
    echo_cmdline({"pushd", Core::Value(Core::Platform::path_value(*wd))}, scm_style);
    // Stays false without a directory, so the destructor shows no "popd" that lacks its "pushd".
    shown_ = true;
}

EchoCwd::~EchoCwd() {
    if (!shown_) return;
    try {
        echo_cmdline({"popd"}, scm_style);
    } catch (...) {
        // A scope's end must not throw; a failing standard output has
        // already been reported by the write that failed first.
    }
}

bool is_dir_empty(const std::filesystem::path& dir_) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir_, ec);
    if (ec) throw Core::OSError::from_errno(ec.value(), Core::Platform::path_text(dir_));
    // The iterator skips the "." and ".." entries, so it equals the end at once when the directory
    // is empty.
    return it == std::filesystem::directory_iterator();
}

}  // namespace Halvern::detail::vyr
