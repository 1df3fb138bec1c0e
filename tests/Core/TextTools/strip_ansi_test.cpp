/*
 * Checks the removal of terminal escape sequences, first of hyperlinks alone, then of sequences in
 * general. The second test runs _strip_ansi and strip_ansi on the same text, since they differ
 * once a hyperlink is present.
 */
#include "Core/TextTools/strip_ansi.hpp"

#include <gtest/gtest.h>

#include "Core/TextTools/strip_osc.hpp"

namespace Core::TextTools {
namespace {

TEST(StripOscTest, HyperlinksBecomeTheirText) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\ after", "link after"},
        {"a \x1b]8;id=1;editfile://f:3\alink\x1b]8;id=1;\a b", "a link b"},
        {"\x1b]8;;u1\x1b\\one\x1b]8;;\x1b\\\x1b]8;;u2\x1b\\two\x1b]8;;\x1b\\", "onetwo"},
        {"\x1b]8;;u\x1b\\[1mstyled\x1b]8;;\x1b\\", "[1mstyled"},
        // A link whose text crosses a line break is no link.
        {"\x1b]8;;u\x1b\\a\nb\x1b]8;;\x1b\\", "\x1b]8;;u\x1b\\a\nb\x1b]8;;\x1b\\"},
        {"\x1b]8;;unterminated", "\x1b]8;;unterminated"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(strip_osc(text), expected);
    }
}

TEST(StripAnsiTest, EscapeSequencesRemoved) {
    struct Case {
        std::string text;
        std::string without_sequences;  // _strip_ansi
        std::string stripped;           // strip_ansi
    };
    // In the hyperlink row _strip_ansi removes only the pairs ESC ] and ESC \, which leaves the
    // address behind. strip_ansi must therefore take out links as a whole.
    const Case cases[] = {
        {"\x1b[31;1mERROR\x1b[0m", "ERROR", "ERROR"},
        {"no escapes [x] here", "no escapes [x] here", "no escapes [x] here"},
        {"\x1b[2K\x1b[1A\x1b[?25lx", "x", "x"},
        {"\0337a\033Mb", "\0337ab", "\0337ab"},  // ESC 7 is no sequence, ESC M is
        {"\x1b[ 1", "\x1b[ 1", "\x1b[ 1"},
        {"\x1b]8;;http://u\x1b\\t\x1b]8;;\x1b\\", "8;;http://ut8;;", "t"},
        {"end\x1b", "end\x1b", "end\x1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(_strip_ansi(c.text), c.without_sequences);
        EXPECT_EQ(strip_ansi(c.text), c.stripped);
    }
}

}  // namespace
}  // namespace Core::TextTools
