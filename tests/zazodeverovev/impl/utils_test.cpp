/*
 * Pins the exact text of three output helpers: a counted list of items cut to a line limit, a file
 * name with its unprintable parts escaped, and an echoed command line with quoting and masked
 * secrets. The checks compare whole strings, so one changed space or line break fails them. The
 * tests of the echo capture standard output, and one of them also switches the global quiet flag.
 */
#include "zazodeverovev/impl/utils.hpp"

#include <gtest/gtest.h>

namespace zazodeverovev::impl {
namespace {

std::vector<std::string> numbered(int n) {
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) items.push_back("f" + std::to_string(i));
    return items;
}

// Joins without a trailing line break. The separator depends on the text so far, not on the index,
// so an empty first part would get no line of its own.
std::string lines(std::vector<std::string> parts) {
    std::string text;
    for (const auto& p : parts) text += (text.empty() ? "" : "\n") + p;
    return text;
}

TEST(FormatInLines, Table) {
    struct Case {
        std::string what;
        std::string prefix;
        std::vector<std::string> items;
        // Lines allowed below the head: three items fit a limit of 3, while four give two names
        // and "and 2 files more". A limit of 1 leaves the head alone, without its colon.
        std::optional<std::size_t> max_lines;
        std::optional<std::string_view> plural;
        std::string message;
    } cases[] = {
        {"two files",
         "Failed to decompress:",
         {"bin/a.dll", "c.exe"},
         20,
         std::nullopt,
         lines({"Failed to decompress: 2 files:", "    bin/a.dll", "    c.exe"})},
        {"one file",
         "Failed to decompress:",
         {"d"},
         20,
         std::nullopt,
         lines({"Failed to decompress: 1 file:", "    d"})},
        {"no prefix", "", {"a"}, std::nullopt, std::nullopt, lines({"1 file:", "    a"})},
        {"head alone", "Bad:", numbered(3), 1, std::nullopt, "Bad: 3 files"},
        {"given plural", "Bad:", numbered(2), std::nullopt, "filez",
         lines({"Bad: 2 filez:", "    f1", "    f2"})},
        {"exactly the limit", "P", numbered(3), 3, std::nullopt,
         lines({"P 3 files:", "    f1", "    f2", "    f3"})},
        {"one over the limit", "P", numbered(4), 3, std::nullopt,
         lines({"P 4 files:", "    f1", "    f2", "    and 2 files more"})},
        {"none", "P", {}, 20, std::nullopt, "P 0 files:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(format_in_lines(c.prefix, c.items, ":", c.max_lines, "file", c.plural),
                  c.message);
    }
}

// With a limit of 20, 19 names are followed by one line for the other 25 - 19 = 6; the head makes
// it 21 lines.
TEST(FormatInLines, TwentyFiveBadFilesGiveTwentyOneLines) {
    const std::string message =
        format_in_lines("Failed to decompress:", numbered(25), ":", 20, "file");
    std::vector<std::string> expected{"Failed to decompress: 25 files:"};
    for (int i = 1; i <= 19; ++i) expected.push_back("    f" + std::to_string(i));
    expected.push_back("    and 6 files more");
    EXPECT_EQ(message, lines(expected));
}

TEST(FormatInLines, OwnIndent) {
    // The suffix is appended as given, so " -" has to bring its own space.
    EXPECT_EQ(format_in_lines("X", {"a"}, " -", std::nullopt, "entry", std::nullopt, "\t"),
              "X 1 entry -\n\ta");
    // With no plural given, "entry" becomes "entries", not "entrys".
    EXPECT_EQ(format_in_lines("X", {"a", "b"}, ":", std::nullopt, "entry"),
              "X 2 entries:\n    a\n    b");
}

}  // namespace
}  // namespace zazodeverovev::impl

#include "Core/App/confidential_data.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/console_stream.hpp"

namespace zazodeverovev::impl {
namespace {

// A name comes back unchanged, valid UTF-8 included, unless it holds a control character, an
// invalid byte or a backslash; then the whole name is quoted and escaped. Printed raw, the
// sequence ESC [2J would clear the terminal.
TEST(ShownName, ControlCharactersAreEscaped) {
    const struct {
        std::string name, shown;
    } cases[] = {
        {"bin/tool one.dll", "bin/tool one.dll"},
        {"d\xc3\xbc/\xf0\x9f\x98\x80.txt", "d\xc3\xbc/\xf0\x9f\x98\x80.txt"},
        {"it's.txt", "it's.txt"},
        {"a\x1b[2Jb", "'a\\x1b[2Jb'"},
        {"cr\rnl\ntab\tbell\x07", "'cr\\rnl\\ntab\\tbell\\x07'"},
        {"\xff.txt", "'\\xff.txt'"},
        {"back\\slash", "'back\\\\slash'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shown_name(c.name), c.shown);
    }
}

TEST(EchoCmdlineCall, QuotesLikeTheWindowsRuntimeAndHidesSecrets) {
    Core::CapturedStream out(Core::stdout_stream(), true);
    // The backslash before a closing quote is doubled, or the Windows runtime would take that
    // quote as part of the argument. The empty argument needs its quotes to remain an argument.
    echo_cmdline_call({Core::Value("veruvizaver"), Core::Value("extract"),
                       Core::Value("C:\\Program Files\\"), Core::Value("say \"hi\""),
                       Core::Value(""), Core::App::ConfidentialStr("s3cret")});
    EXPECT_EQ(out.text(),
              "\x1b[34;1mveruvizaver extract \"C:\\Program Files\\\\\" \"say \\\"hi\\\"\" \"\" "
              "********\x1b[0m\n");
}

TEST(EchoCmdlineCall, LineBreaksAreNotEscapedAndQuietPrintsNothing) {
    Core::CapturedStream out(Core::stdout_stream(), false);
    echo_cmdline_call({Core::Value("a\nb")});
    EXPECT_EQ(out.text(), "a\nb\n");
    out.clear();
    // debug_ctx is shared state, so quiet is switched off again before the check; left on, it
    // would affect later tests. Quiet wins even over `force`.
    Core::CmdLine::debug_ctx.set_quiet(true);
    echo_cmdline_call({Core::Value("x")}, {.force = true});
    Core::CmdLine::debug_ctx.set_quiet(false);
    EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace zazodeverovev::impl
