/*
 * Checks decoding, encoding, counting and measuring of UTF-8 text that may hold invalid bytes.
 * Decoding reports a bad byte as code point -1 with length 1, so a caller can step over it.
 * decode_chars instead maps such a byte to U+DC80..U+DCFF, and encode_chars turns it back, which
 * keeps text intact byte for byte. The tables sit on the borders between sequence lengths and on
 * malformed input.
 */
#include "Core/TextTools/utf8.hpp"

#include <gtest/gtest.h>

namespace Core::TextTools {
namespace {

// Each case is a text whose first character is decoded.
TEST(Utf8Test, DecodesTheFirstCharacterOrOneBadByte) {
    struct Case {
        const char* name;
        std::string text;
        int32_t code_point;
        size_t length;
    };
    // A bad sequence uses up one byte however many of its bytes look right, so decoding resumes at
    // the next byte. "\xed\xa0\x80" would be U+D800 and "\xf4\x90\x80\x80" U+110000; neither may
    // be encoded. The nul row needs the count constructor, as a plain "\0" literal would make an
    // empty string.
    const Case cases[] = {
        {"ascii", "a", 'a', 1},
        {"nul", std::string(1, '\0'), 0, 1},
        {"two bytes", "\xc3\xa9x", 0xe9, 2},
        {"three bytes", "\xe2\x82\xac", 0x20ac, 3},
        {"four bytes", "\xf0\x9f\x98\x80", 0x1f600, 4},
        {"highest code point", "\xf4\x8f\xbf\xbf", 0x10ffff, 4},
        {"lone continuation byte", "\x80x", -1, 1},
        {"overlong slash", "\xc0\xaf", -1, 1},
        {"overlong three bytes", "\xe0\x80\xaf", -1, 1},
        {"overlong four bytes", "\xf0\x80\x80\xaf", -1, 1},
        {"encoded surrogate", "\xed\xa0\x80", -1, 1},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", -1, 1},
        {"invalid lead byte", "\xff", -1, 1},
        {"cut-off two bytes", "\xc3", -1, 1},
        {"cut-off four bytes", "\xf0\x9f\x98", -1, 1},
        {"lead byte then ascii", "\xe2(x", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode_utf8(c.text, 0);
        EXPECT_EQ(d.code_point, c.code_point);
        EXPECT_EQ(d.length, c.length);
        // is_valid_utf8 looks at the whole text. The comparison holds because rows with a good
        // first character have no bad bytes after it.
        EXPECT_EQ(is_valid_utf8(c.text), c.code_point >= 0);
    }
}

TEST(Utf8Test, DecodesAtAnOffsetWithoutReadingPastTheView) {
    // The view ends after byte 0xe2, but 0x82 and 0xac still follow in memory. A decoder that
    // ignored the view's size would find the euro sign instead of -1.
    std::string_view text = std::string_view("a\xc3\xa9\xe2\x82\xac", 4);  // the euro cut off
    EXPECT_EQ(decode_utf8(text, 1).code_point, 0xe9);
    Decoded cut = decode_utf8(text, 3);
    EXPECT_EQ(cut.code_point, -1);
    EXPECT_EQ(cut.length, 1u);
}

TEST(Utf8Test, EncodesCodePoints) {
    struct Case {
        char32_t code_point;
        std::string utf8;
    };
    // The first rows are the last and first code points around each change from one to two, three
    // and four bytes.
    const Case cases[] = {
        {U'a', "a"},
        {0x7f, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7ff, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xffff, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10ffff, "\xf4\x8f\xbf\xbf"},
        // U+DC80..U+DCFF stand for undecodable bytes.
        {0xdc80, "\x80"},
        {0xdcff, "\xff"},
        // Other surrogates and values out of range cannot be written.
        {0xd800, "\xef\xbf\xbd"},
        {0xdc7f, "\xef\xbf\xbd"},
        {0x110000, "\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.code_point));
        EXPECT_EQ(encode_utf8(c.code_point), c.utf8);
        // The leading "<" shows that append_utf8 adds to the string and does not replace it.
        std::string out = "<";
        append_utf8(out, c.code_point);
        EXPECT_EQ(out, "<" + c.utf8);
    }
}

TEST(Utf8Test, CharactersRoundTripByteForByte) {
    const std::string text = "a\xc3\xa9\x80\xf0\x9f\x98\x80\xed\xa0\x80\xf0\x9f";
    std::u32string chars = decode_chars(text);
    // The lone 0x80 becomes 0xdc80. The encoded surrogate ed a0 80 is three bad bytes and so three
    // characters, and the cut-off f0 9f gives two, nine characters in all.
    EXPECT_EQ(chars, (std::u32string{U'a', 0xe9, 0xdc80, 0x1f600, 0xdced, 0xdca0, 0xdc80, 0xdcf0,
                                     0xdc9f}));
    EXPECT_EQ(encode_chars(chars), text);
    EXPECT_EQ(encode_chars(U"x\U0001F600"), "x\xf0\x9f\x98\x80");
}

TEST(Utf8Test, CountsAndCutsCharacters) {
    struct Case {
        const char* name;
        std::string text;
        size_t count;
        size_t cut_at;  // characters kept
        std::string kept;
    };
    // A character is one code point, so "e" with a combining accent counts as two. A cut-off
    // sequence counts one for each byte, which is why keeping two characters of "a\xe2\x82" ends
    // in the middle of it.
    const Case cases[] = {
        {"empty", "", 0, 3, ""},
        {"ascii", "abcd", 4, 2, "ab"},
        {"keep none", "abcd", 4, 0, ""},
        {"keep more than there is", "ab", 2, 5, "ab"},
        {"two bytes", "\xc3\xa9\xc3\xa8", 2, 1, "\xc3\xa9"},
        {"four bytes", "\xf0\x9f\x98\x80z", 2, 1, "\xf0\x9f\x98\x80"},
        {"combining mark counts", "e\xcc\x81x", 3, 2, "e\xcc\x81"},
        {"bad bytes count one each",
         "\x80\x80"
         "a",
         3, 2, "\x80\x80"},
        {"cut-off sequence at the end", "a\xe2\x82", 3, 2, "a\xe2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(char_count(c.text), c.count);
        EXPECT_EQ(first_chars(c.text, c.cut_at), c.kept);
    }
}

TEST(Utf8Test, MeasuresTerminalCells) {
    struct Case {
        const char* name;
        std::string text;
        size_t width;
    };
    const Case cases[] = {
        {"ascii", "abc", 3},
        {"controls take none", "a\tb\x7f", 2},
        {"wide characters take two", "\xe4\xb8\xad\xe6\x96\x87", 4},
        {"emoji takes two", "\xf0\x9f\x98\x80", 2},
        {"combining mark takes none", "e\xcc\x81", 1},
        {"bad byte shows as one cell", "a\xff", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_width(c.text), c.width);
    }
    // -1 is what decode_utf8 returns for a bad byte, hence the one cell, as in the last row above.
    EXPECT_EQ(cell_width(-1), 1);
    EXPECT_EQ(cell_width(0x301), 0);
    EXPECT_EQ(cell_width(0x4e2d), 2);
}

}  // namespace
}  // namespace Core::TextTools
