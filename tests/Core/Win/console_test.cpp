/*
 * Checks the console helpers: erase sequences, the table of standard streams, console modes,
 * window size and terminal detection. The first tests run on any platform. Those inside the
 * #ifndef swap the process's real standard output for a pseudo terminal or a temporary file,
 * because width(), height() and is_terminal() look at what is attached there. Small scope classes
 * put the old state back when a test ends, also when it is skipped halfway.
 */
#include "Core/Win/console.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Core/Win/console_platform.hpp"
#include "Core/error.hpp"
#include "support/scoped_env.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace Core::Win {
namespace {

using EraseFunction = std::string (*)(bool, bool, bool);

// Shared by both erase tests: `expected` is the full sequence in the first and only the end of the
// error message in the second.
struct EraseCase {
    const char* name;
    EraseFunction function;
    bool from, to, entire;
    const char* expected;
};

TEST(ConsoleErase, BuildsTheSequenceOfTheOneFlag) {
    // The flag picks the number, 0 for from, 1 for to and 2 for entire; the final letter is K for
    // a line and J for the display.
    const EraseCase cases[] = {
        {"line from", erase_in_line, true, false, false, "\x1b[0K"},
        {"line to", erase_in_line, false, true, false, "\x1b[1K"},
        {"line entire", erase_in_line, false, false, true, "\x1b[2K"},
        {"display from", erase_in_display, true, false, false, "\x1b[0J"},
        {"display to", erase_in_display, false, true, false, "\x1b[1J"},
        {"display entire", erase_in_display, false, false, true, "\x1b[2J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.function(c.from, c.to, c.entire), c.expected);
    }
}

TEST(ConsoleErase, RefusesAnythingButExactlyOneFlag) {
    const std::string prefix =
        "Expected exactly one of from_current_position, to_current_position or entire to be "
        "True but got ";
    // The message lists the flags that were set, with commas and a final "and". With no flag set
    // the list is empty and the message ends after "got ".
    const EraseCase cases[] = {
        {"none", erase_in_line, false, false, false, ""},
        {"from and entire", erase_in_line, true, false, true, "from_current_position and entire"},
        {"from and to", erase_in_display, true, true, false,
         "from_current_position and to_current_position"},
        {"all three", erase_in_display, true, true, true,
         "from_current_position, to_current_position and entire"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.function(c.from, c.to, c.entire);
            // ADD_FAILURE records the failure and goes on, so the other rows still run.
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_EQ(e.what(), prefix + c.expected);
        }
    }
}

TEST(ConsoleStreams, TableOfTheThreeStandardStreams) {
    const auto& out = standard_stream("stdout");
    EXPECT_EQ(out.file_descriptor, 1);
    EXPECT_EQ(out.std_handle, STD_OUTPUT_HANDLE);
    EXPECT_EQ(out.device, R"(\\.\CONOUT$)");
    EXPECT_EQ(out.open_mode, OpenMode::Write);
    const auto& err = standard_stream("stderr");
    EXPECT_EQ(err.file_descriptor, 2);
    EXPECT_EQ(err.std_handle, STD_ERROR_HANDLE);
    EXPECT_EQ(err.device, R"(\\.\CONOUT$)");
    const auto& in = standard_stream("stdin");
    EXPECT_EQ(in.file_descriptor, 0);
    EXPECT_EQ(in.std_handle, STD_INPUT_HANDLE);
    EXPECT_EQ(in.device, R"(\\.\CONIN$)");
    EXPECT_EQ(in.open_mode, OpenMode::Read);
}

TEST(ConsoleStreams, OtherNamesAreLookupFailures) {
    // Names must match exactly, including case and spaces. The same LookupError is expected from
    // functions that take a stream name, on any platform.
    for (const char* name : {"", "STDOUT", "stdnull", "stdout "}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(standard_stream(name), LookupError);
        EXPECT_THROW(is_terminal(name), LookupError);
        EXPECT_THROW(get_console_mode(name), LookupError);
        EXPECT_THROW(set_console_stream_mode(name), LookupError);
    }
}

TEST(ConsoleModes, StreamModeFollowsTheFlags) {
    struct Case {
        bool wrap, auto_return, processed, vt;
        uint32_t expected;
    };
    // The bits are processed 1, wrap 2, virtual terminal 4 and disabled auto return 8. auto_return
    // works the other way round: false sets its bit. So the first row is 1 + 2 + 4 + 8 = 15, and
    // the second is 4 + 8 = 12.
    const Case cases[] = {
        {true, false, true, true, 15},
        {false, false, false, true,
         ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN},
        {true, true, true, false, ENABLE_WRAP_AT_EOL_OUTPUT | ENABLE_PROCESSED_OUTPUT},
        {false, true, false, false, 0},
    };
    // The defaults give the same mode as the first row.
    EXPECT_EQ(set_console_stream_mode("stdout"), 15u);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wrap << c.auto_return << c.processed << c.vt);
        EXPECT_EQ(set_console_stream_mode("stderr", c.wrap, c.auto_return, c.processed, c.vt),
                  c.expected);
    }
}

TEST(ConsoleModes, NewlineAutoReturnOffNeedsVirtualTerminalProcessing) {
    try {
        // Wrap and processed are on, auto return and virtual terminal are off. This pair of offs
        // is refused, so the table above avoids it.
        set_console_stream_mode("stdout", true, false, true, false);
        ADD_FAILURE() << "no failure";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(),
                     "newline_auto_return == False requires enable_virtual_terminal_processing "
                     "== True");
    }
}

// The arguments are the current mode, the wanted bits and the mask. Bits outside the mask keep
// their current value, and nullopt means that no write is needed.
TEST(ConsoleModes, UpdateChangesOnlyTheMaskedBitsAndOnlyWhenNeeded) {
    // Bits already in place: nothing to change (and nothing to put back).
    EXPECT_EQ(detail::updated_mode(0b0111, 0b0100, 0b0100), std::nullopt);
    // The wanted bit 0b1000 lies outside the mask, and the masked bit is 0 on both sides, so
    // nothing changes.
    EXPECT_EQ(detail::updated_mode(0b0011, 0b1000, 0b0100), std::nullopt);
    EXPECT_EQ(detail::updated_mode(0b0011, 0b0100, 0b0100), 0b0111u);
    // Mask 0b1001 touches the top and bottom bits: the top one is cleared, the bottom one is
    // already set, and the middle two stay.
    EXPECT_EQ(detail::updated_mode(0b1111, 0b0001, 0b1001), 0b0111u);
}

#ifndef _WIN32

using test_support::ScopedEnv;

// Puts `fd` in place of the process's standard output while alive.
class ScopedStdout {
  public:
    explicit ScopedStdout(int fd) : saved_(::dup(STDOUT_FILENO)) {
        // Flushing before the switch sends text still in the stdio buffer to the old output and
        // not to `fd`.
        std::fflush(stdout);
        ::dup2(fd, STDOUT_FILENO);
    }
    // Flushes first, so that text printed meanwhile goes to the replacement, then restores the
    // saved descriptor and closes the copy. The `fd` passed in still belongs to the caller.
    ~ScopedStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

  private:
    int saved_;
};

// A pseudo terminal of the given size; its terminal side is `terminal()`.
class PseudoTerminal {
  public:
    // An early return on failure leaves terminal_ at -1, so ok() is false and the test can skip.
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    PseudoTerminal(unsigned short columns, unsigned short lines) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const char* name = ::ptsname(master_);
        if (name == nullptr) return;
        terminal_ = ::open(name, O_RDWR | O_NOCTTY);
        // The size is set through the master side, but both sides share it, so a query on
        // terminal() sees it.
        winsize size{};
        size.ws_col = columns;
        size.ws_row = lines;
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    ~PseudoTerminal() {
        if (terminal_ >= 0) ::close(terminal_);
        if (master_ >= 0) ::close(master_);
    }
    bool ok() const { return terminal_ >= 0; }
    int terminal() const { return terminal_; }

  private:
    // -1 marks a descriptor that was not opened. The destructor tests for >= 0 because 0 is a
    // valid descriptor.
    int master_ = -1;
    int terminal_ = -1;
};

// Owns a temporary file that the system deletes when it is closed; fd() is valid only while the
// object lives.
class RedirectedFile {
  public:
    RedirectedFile() : file_(std::tmpfile()) {}
    ~RedirectedFile() { std::fclose(file_); }
    int fd() const { return ::fileno(file_); }

  private:
    std::FILE* file_;
};

TEST(ConsoleSize, EnvironmentOverridesTheTerminal) {
    PseudoTerminal terminal(50, 10);
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo terminals here";
    // Declared after the terminal, so it is destroyed first and standard output is back in place
    // before the terminal closes.
    ScopedStdout redirect(terminal.terminal());
    ScopedEnv columns("COLUMNS", "100");
    // Spaces around the number are accepted. The values differ from the terminal's 50 by 10, so
    // the result shows which source won.
    ScopedEnv lines("LINES", " 40 ");
    EXPECT_EQ(width(), 100);
    EXPECT_EQ(height(), 40);
}

TEST(ConsoleSize, TerminalSizeWhenTheEnvironmentGivesNone) {
    PseudoTerminal terminal(132, 43);
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo terminals here";
    ScopedStdout redirect(terminal.terminal());
    // Zero, negative numbers and numbers with trailing letters are ignored like a missing value.
    // The cast gives the braced list a single element type, which a bare nullptr among string
    // literals would prevent.
    for (const char* bad : {static_cast<const char*>(nullptr), "", "0", "-5", "abc", "12x"}) {
        SCOPED_TRACE(bad ? bad : "(unset)");
        ScopedEnv columns("COLUMNS", bad);
        ScopedEnv lines("LINES", bad);
        EXPECT_EQ(width(), 132);
        EXPECT_EQ(height(), 43);
    }
}

TEST(ConsoleSize, DefaultsWhenStdoutIsRedirected) {
    RedirectedFile file;
    ScopedStdout redirect(file.fd());
    ScopedEnv columns("COLUMNS", nullptr);
    ScopedEnv lines("LINES", "0");
    // A plain file has no window size and the environment offers nothing usable, so the fallback
    // is 80 by 24.
    EXPECT_EQ(width(), 80);
    EXPECT_EQ(height(), 24);
}

TEST(ConsoleTerminal, FollowsWhatTheStreamIsAttachedTo) {
    {
        // The inner scope ends the first redirection before the second begins, and this half still
        // runs where pseudo terminals are missing.
        RedirectedFile file;
        ScopedStdout redirect(file.fd());
        EXPECT_FALSE(is_terminal("stdout"));
    }
    PseudoTerminal terminal(80, 24);
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo terminals here";
    ScopedStdout redirect(terminal.terminal());
    EXPECT_TRUE(is_terminal("stdout"));
}

TEST(ConsoleModes, NoConsoleModesOnPosix) {
    EXPECT_EQ(get_console_mode("stdout"), 0u);
    // Setting a mode is accepted but has no effect here: the mode still reads 0 afterwards.
    EXPECT_NO_THROW(set_console_mode("stdin", 7));
    EXPECT_NO_THROW(update_console_mode("stdout", ENABLE_VIRTUAL_TERMINAL_PROCESSING,
                                        ENABLE_VIRTUAL_TERMINAL_PROCESSING));
    EXPECT_EQ(get_console_mode("stdout"), 0u);
    EXPECT_NO_THROW(init());
}

#endif  // !_WIN32

}  // namespace
}  // namespace Core::Win
