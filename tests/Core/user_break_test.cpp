#include "Core/user_break.hpp"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/exit_code.hpp"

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

TEST(UserBreak, ASecondSignalEndsTheProcessAtOnceAsAUserBreak) {
    const std::vector<std::vector<int> > cases = {
        {SIGINT, SIGINT}, {SIGTERM, SIGTERM}, {SIGINT, SIGHUP}, {SIGHUP, SIGTERM, SIGINT}};
    for (const auto& signals : cases) {
        SCOPED_TRACE(::testing::PrintToString(signals));
        const int status = status_after(signals);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), exit_code::user_break);
    }
}

#endif

}  // namespace
}  // namespace Core
