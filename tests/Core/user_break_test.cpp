#include "Core/user_break.hpp"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Core {
namespace {

#ifdef _WIN32
// SIGTERM and SIGHUP, raised signals and a process ended by a signal are
// POSIX matters; the Windows console's interrupt is Ctrl-C through the console.
TEST(UserBreak, InterruptTermAndHangUpAreOneInterrupt) {
    GTEST_SKIP() << "SIGTERM, SIGHUP and fork are POSIX only";
}
TEST(UserBreak, ASecondSignalEndsTheProcessByThatSignal) {
    GTEST_SKIP() << "a process ended by a signal is POSIX only";
}
#else
/// The status of a child process that installs the handler, gets the
/// signals in order and exits with 0 when an interrupt is then pending.
int status_after(const std::vector<int>& signals) {
    const pid_t child = ::fork();
    if (child == 0) {
        install_user_break_handler();
        for (const int signal_number : signals) ::raise(signal_number);
        ::_exit(user_break_requested() ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(UserBreak, InterruptTermAndHangUpAreOneInterrupt) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        const int status = status_after({signal_number});
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(UserBreak, ASecondSignalEndsTheProcessByThatSignal) {
    const struct {
        std::vector<int> signals;
        int ending;
    } cases[] = {
        {{SIGINT, SIGINT}, SIGINT},
        {{SIGTERM, SIGTERM}, SIGTERM},
        {{SIGINT, SIGHUP}, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        const int status = status_after(c.signals);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.ending);
    }
}

#endif

}  // namespace
}  // namespace Core
