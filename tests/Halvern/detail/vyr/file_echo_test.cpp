/*
 * Checks the echoed command lines that stand for file work: writing a file as a series of "echo"
 * redirections, and entering and leaving a directory as "pushd" and "popd". The tests read the
 * text back through a Transcript made before the first echo. is_dir_empty, tested last, looks at
 * the real file system and echoes nothing.
 */
#include "Halvern/detail/vyr/file_echo.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Core/UserError.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/transcript.hpp"
#include "support/temp_dir.hpp"

namespace Halvern::detail::vyr {
namespace {

using namespace testing;

std::string bold(const std::string& s) { return BOLD + s + RESET + "\n"; }

TEST(EchoWriteFileTest, LinesWithTheirRedirections) {
    const struct {
        const char* label;
        // The first line uses > and the later ones >>, so that running the commands would replace
        // the file and then add to it. With append set, the first line uses >> as well.
        // "a\r\nb\rc" gives three lines: \r\n counts as one ending and a lone \r as another.
        std::string contents;
        bool append;
        std::string expected;
    } cases[] = {
        {"a, empty line, b", "a\n\nb\n", false,
         bold("echo a> out.txt") + bold("echo.>> out.txt") + bold("echo b>> out.txt")},
        {"appending starts with >>", "a\nb", true,
         bold("echo a>> out.txt") + bold("echo b>> out.txt")},
        {"an empty first line", "\nx", false, bold("echo.> out.txt") + bold("echo x>> out.txt")},
        {"carriage returns end lines too", "a\r\nb\rc", false,
         bold("echo a> out.txt") + bold("echo b>> out.txt") + bold("echo c>> out.txt")},
        {"empty contents echo nothing", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Transcript out;
        echo_write_file("out.txt", c.contents, c.append);
        EXPECT_EQ(out.text(), c.expected);
    }
}

TEST(EchoWriteFileTest, AbsentContentsAreTheFilesOwnWrittenAnew) {
    test_support::TempDir dir;
    const auto file = dir.write("cfg.txt", "x=1\ny=2\n");
    Transcript out;
    // Append is true, yet the first line shows a single >. Contents read from the file are the
    // whole file, so the commands build it from nothing.
    echo_write_file(file, std::nullopt, true, {.style = no_style});
    EXPECT_EQ(out.text(), "echo x=1> " + file.string() + "\necho y=2>> " + file.string() + "\n");
}

TEST(EchoWriteFileTest, AMissingFileFailsWithItsName) {
    test_support::TempDir dir;
    const auto missing = dir.path() / "missing.txt";
    Transcript out;
    try {
        echo_write_file(missing);
        FAIL() << "no failure";
    } catch (const Core::UserError& e) {
        EXPECT_EQ(std::string(e.what()), "while reading " + Core::repr(missing.string()));
    }
    // The file is read before anything is echoed, so a failure leaves no half-shown command.
    EXPECT_EQ(out.text(), "");
}

TEST(EchoWriteFileTest, QuietModeWritesNothingAndReadsNothing) {
    Transcript out;
    QuietMode quiet;
    echo_write_file("out.txt", "a\n", false, {.force = true});
    // This path would fail if it were read, so returning normally shows that quiet mode is checked
    // before the file is opened.
    echo_write_file("/no/such/file");
    EXPECT_EQ(out.text(), "");
}

TEST(EchoCwdTest, PushdAndPopdAroundTheBodyAlsoWhenItFails) {
    Transcript out;
    try {
        auto in_dir = echo_cwd("/work/my dir");
        // Declared after in_dir and so destroyed before it. The indentation ends first, which is
        // why "popd" lines up with "pushd" when the exception unwinds both.
        auto nested = echo_indent.scope();
        echo("inside");
        throw std::runtime_error("body failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(out.text(), GREEN + "pushd" + RESET + " \"" + GREEN + "/work/my dir" + RESET +
                              "\"\n" + BOLD + "    inside" + RESET + "\n" + GREEN + "popd" + RESET +
                              "\n");
}

TEST(EchoCwdTest, WithoutADirectoryShowsNothing) {
    Transcript out;
    { auto in_dir = echo_cwd(std::nullopt); }
    EXPECT_EQ(out.text(), "");
}

TEST(IsDirEmptyTest, EmptyFullAndMissing) {
    test_support::TempDir dir;
    EXPECT_TRUE(is_dir_empty(dir.path()));
    // This one write gives the root a subdirectory and the subdirectory a dot file; either is
    // enough to make its parent count as not empty.
    dir.write("sub/.hidden", "");
    EXPECT_FALSE(is_dir_empty(dir.path()));
    EXPECT_FALSE(is_dir_empty(dir.path() / "sub"));
    EXPECT_THROW(is_dir_empty(dir.path() / "missing"), Core::OSError);
}

}  // namespace
}  // namespace Halvern::detail::vyr
