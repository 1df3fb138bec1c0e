/*
 * Checks the text tools behind progress output that redraws itself: shortening a line to a width,
 * regrouping raw chunks into lines, and letting runs of similar lines overwrite each other. The
 * last two work on a TextStream, which produces its pieces when asked, so the output of one has
 * the form the other needs: lines that end in a line feed.
 */
#include "Halvern/detail/vyr/line_rewriting.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/error.hpp"
#include "Core/value.hpp"
#include "Halvern/detail/vyr/elide_middle.hpp"

namespace Halvern::detail::vyr {
namespace {

// Carriage return, then the ANSI sequence that erases from the cursor to the end of the line.
const std::string ERASE = "\r\x1b[0K";

std::vector<std::string> collect(TextStream stream) {
    std::vector<std::string> out;
    for (const std::string& text : stream) out.push_back(text);
    return out;
}

TEST(ElideMiddleTest, ShortensToTheWidth) {
    // Three dots come out of the width and the rest is split, with an odd character going to the
    // back. Width 6 leaves 3, so "abcdefgh" becomes "a...gh". Styles are stripped, even from a
    // line that fits, and a two-byte letter counts as one column.
    const struct {
        std::string line;
        int64_t width;
        std::string expected;
    } cases[] = {
        {"abcdefghij", 7, "ab...ij"},
        {"abcdefgh", 6, "a...gh"},
        {"abcdefghij", 3, "..."},
        {"abcdefghij", 2, ".."},
        {"abcdefghij", 0, ""},
        {"abcdefghij", -4, ""},
        {"abc", 5, "abc"},
        {"abcde", 5, "abcde"},
        {"\x1b[1mabc\x1b[0m", 10, "abc"},
        {"\x1b[1mabcdefghij\x1b[0m", 7, "ab...ij"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 5, "\xc3\xa9...\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Core::repr(c.line) + " at " + std::to_string(c.width));
        EXPECT_EQ(elide_middle(c.line, c.width), c.expected);
    }
    // The third argument is the number of dots: 8 less 2 leaves 6, three for each side.
    EXPECT_EQ(elide_middle("abcdefghij", 8, 2), "abc..hij");
}

TEST(LineChunksToLinesTest, RegroupsChunksAndStopsAtTheEmptyChunk) {
    std::vector<std::string> chunks{"ab", "c\nd", "", "never read"};
    size_t reads = 0;
    auto read = [&] { return chunks[reads++]; };
    EXPECT_EQ(collect(line_chunks_to_lines(read)), (std::vector<std::string>{"abc\n", "d\n"}));
    // The third chunk ends the stream, so the fourth is not fetched.
    EXPECT_EQ(reads, 3u);
}

TEST(LineChunksToLinesTest, OnlyALineFeedEndsALine) {
    std::vector<std::string> chunks{"1\n2\n3", "\r4\r\n", "x\vy\n", ""};
    size_t reads = 0;
    auto read = [&] { return chunks[reads++]; };
    EXPECT_EQ(collect(line_chunks_to_lines(read)),
              (std::vector<std::string>{"1\n", "2\n", "3\r4\r\n", "x\vy\n"}));
}

TEST(LineChunksToLinesTest, ReadsLazily) {
    size_t reads = 0;
    auto read = [&]() -> std::string { return ++reads < 100 ? "line\n" : ""; };
    TextStream lines = line_chunks_to_lines(read);
    // Making the stream reads nothing; the first line asked for costs one read.
    EXPECT_EQ(reads, 0u);
    EXPECT_EQ(lines.next(), "line\n");
    EXPECT_EQ(reads, 1u);
}

TEST(OverwriteAdjacentLinesTest, RunsOfLikeLinesOverwriteEachOther) {
    auto is_progress = [](std::string_view line) { return line.starts_with("%"); };
    // A matching line is held open without its line feed so that the next one can erase it. The
    // missing line feed is made up in front of the next ordinary line, as in "\nX\n", or as a
    // piece of its own when the input ends.
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    } cases[] = {
        {{"%P\n", "%Q\n", "X\n"}, {"%P", ERASE + "%Q", "\nX\n"}},
        {{"X\n", "%P\n", "%Q\n"}, {"X\n", "%P", ERASE + "%Q", "\n"}},
        {{"%P\n", "X\n", "%Q\n", "Y\n"}, {"%P", "\nX\n", "%Q", "\nY\n"}},
        {{"X\n", "Y\n"}, {"X\n", "Y\n"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.size());
        EXPECT_EQ(collect(overwrite_adjacent_lines(TextStream(c.lines), is_progress)), c.expected);
    }
}

TEST(OverwriteAdjacentLinesTest, RefusesALineWithoutLineFeed) {
    TextStream pieces = overwrite_adjacent_lines(TextStream({"ok\n", "open"}),
                                                 [](std::string_view) { return false; });
    EXPECT_EQ(pieces.next(), "ok\n");
    // The failure comes when the bad line is reached, after the good line before it has been
    // handed out.
    EXPECT_THROW(pieces.next(), Core::AssertionError);
}

TEST(ErasingLineTest, IsCarriageReturnAndEraseToEndOfLine) { EXPECT_EQ(_erasing_line(), ERASE); }

}  // namespace
}  // namespace Halvern::detail::vyr
