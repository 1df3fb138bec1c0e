/*
 * Runs a child with fork and execv, its output going into two pipes that the parent reads in one
 * poll loop until both are closed or the time is up. The child is then reaped and its status
 * turned into a single exit code. Environment and directory changes happen after the fork, so the
 * test process keeps its own.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/run_program.hpp"

extern char** environ;

namespace test_support {

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options) {
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        for (const auto& [name, value] : options.env) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // 127 is also the code when execv fails. _exit skips the exit handlers and stream buffers
        // copied from the test process.
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held a writing end, the reads below would never see the end of the output.
    close(out_pipe[1]);
    close(err_pipe[1]);
    ProgramResult result;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // Both pipes are served together, so the child cannot block on a full one while the parent
    // waits for the other.
    int open_count = 2;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool killed = false;
    while (open_count > 0) {
        // Worked out anew each round, so the limit covers the whole run and steady output does not
        // extend it.
        int wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           deadline - std::chrono::steady_clock::now())
                                           .count());
        if (wait_ms <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // A signal can interrupt poll; the next round tries again with the time that is left.
        if (poll(fds, 2, wait_ms) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP without POLLIN, and the read then gives 0.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, and the cleanup after the loop does too.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    // Reaps the child, also after a kill, so that no zombie stays behind.
    waitpid(pid, &status, 0);
    if (killed) {
        result.exit_code = -9;
    } else if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // A child ended by signal 11 gives -11, which keeps signals apart from ordinary exit
        // codes.
        result.exit_code = -WTERMSIG(status);
    }
    return result;
}

}  // namespace test_support
