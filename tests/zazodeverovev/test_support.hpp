#pragma once
// Helpers of the extraction tests: a fresh directory per test, files in it,
// and running programs.

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Core/hashing.hpp"
#include "support/temp_dir.hpp"
#include "zazodeverovev/impl/file_info.hpp"

namespace zazodeverovev::test_support {

using ::test_support::TempDir;

/// What a finished program gave.
struct RunResult {
    int exit_code = -1;
    std::string output;  ///< standard output (and standard error when merged)
};

/// Runs a POSIX shell command line and collects its standard output. Windows
/// has no POSIX shell: there the command is not run (exit code -1).
inline RunResult run(const std::string& command_line) {
    RunResult result;
#ifdef _WIN32
    (void)command_line;
#else
    FILE* pipe = ::popen(command_line.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return result;
}

/// The text in single quotes for a POSIX shell.
inline std::string shell_quote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

#ifndef _WIN32
/// Opens the named pipe `pipe` for writing, and closes it again, whenever a
/// reader waits on it, for `seconds`: code that opens it for reading is
/// never blocked for longer.
class PipeWriter {
  public:
    PipeWriter(const std::filesystem::path& pipe, int seconds)
        : thread_([pipe, seconds] {
              const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
              while (std::chrono::steady_clock::now() < end) {
                  const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) ::close(fd);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~PipeWriter() { thread_.join(); }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

  private:
    std::thread thread_;
};
#endif

/// Whether a program of that name is on the search path of the POSIX shell
/// (never on Windows, which has none).
inline bool have_program(const std::string& name) {
    return run("command -v " + name + " >/dev/null 2>&1").exit_code == 0;
}

/// The manifest entry of a file with `content` (size, XXH64 digest and a
/// fixed time).
inline impl::FileInfo info_of(std::string_view content) {
    return {static_cast<std::int64_t>(content.size()),
            Core::hashing::new_("xxh64", content)->hexdigest(),
            {{2022, 2, 3}, {4, 5, 6, 7000, 3600}}};
}

/// `size` bytes of low values from `random`, which xz compresses somewhat.
inline std::string random_content(std::mt19937& random, std::size_t size) {
    std::string content(size, '\0');
    for (char& c : content) c = static_cast<char>(random() % 32);
    return content;
}

/// A name that Windows cannot take as a file, and the line that refuses it.
struct WindowsNameCase {
    std::string name;
    std::string line;
};

/// One name of each kind that Windows refuses, with the line that the
/// program and the packer write for it under "Names that cannot be used on
/// Windows: 1 file:".
inline std::vector<WindowsNameCase> windows_name_cases() {
    return {
        {"bin/NUL.txt", "'bin/NUL.txt' names the reserved Windows device 'NUL'"},
        {"aux", "'aux' names the reserved Windows device 'aux'"},
        {"lib/tool.",
         "'lib/tool.' has the component 'tool.', whose trailing dot or space Windows "
         "drops"},
        {"lib/tool ",
         "'lib/tool ' has the component 'tool ', whose trailing dot or space Windows "
         "drops"},
        {"data/a:b.bin",
         "'data/a:b.bin' holds ':', which Windows reads as a drive or a data stream"},
        {"dir\\file.dll",
         "'dir\\\\file.dll' holds a backslash, which Windows reads as a directory separator"},
        {"bin/what?.exe",
         "'bin/what?.exe' holds the character '?', which Windows does not allow in names"},
    };
}

/// The threads of this process (0 where the system does not list them).
inline std::size_t thread_count() {
    std::error_code ec;
    std::filesystem::directory_iterator tasks("/proc/self/task", ec);
    return ec ? 0
              : static_cast<std::size_t>(
                    std::distance(tasks, std::filesystem::directory_iterator()));
}

}  // namespace zazodeverovev::test_support
