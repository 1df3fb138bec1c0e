// The registry of text encodings: names, strict and replacing decoding, and
// the system's preferred encoding.
#include "Core/Platform/codecs.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "Core/error.hpp"
#include "support/scoped_env.hpp"

namespace Core::Platform {
namespace {

using namespace std::string_literals;

// Case, spaces, underscores and doubled hyphens don't matter: "  utf--8 " and "UTF 8" both give
// "utf-8". Byte order does, so "UTF-16LE" gives "utf-16-le" and not "utf-16".
TEST(CanonicalCodecName, AliasesCaseAndPunctuation) {
    const std::pair<const char*, const char*> cases[] = {
        {"utf-8", "utf-8"},
        {"UTF8", "utf-8"},
        {"u8", "utf-8"},
        {"utf_8", "utf-8"},
        {"UTF 8", "utf-8"},
        {"  utf--8 ", "utf-8"},
        {"cp65001", "utf-8"},
        {"utf-8-sig", "utf-8-sig"},
        {"UTF_8_SIG", "utf-8-sig"},
        {"utf16", "utf-16"},
        {"UTF-16LE", "utf-16-le"},
        {"utf_16_be", "utf-16-be"},
        {"utf-32", "utf-32"},
        {"utf_32le", "utf-32-le"},
        {"ascii", "ascii"},
        {"US-ASCII", "ascii"},
        {"ANSI_X3.4-1968", "ascii"},
        {"iso_646.irv:1991", "ascii"},
        {"latin-1", "iso8859-1"},
        {"ISO-8859-1", "iso8859-1"},
        {"iso-8859-2", "iso8859-2"},
        {"Latin2", "iso8859-2"},
        {"iso8859_15", "iso8859-15"},
        {"windows-1250", "cp1250"},
        {"CP1252", "cp1252"},
        {"cp437", "cp437"},
        {"IBM850", "cp850"},
        {"cp852", "cp852"},
        {"KOI8-R", "koi8-r"},
        {"cp936", "gbk"},
    };
    for (const auto& [name, canonical] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(canonical_codec_name(name), std::optional<std::string_view>(canonical));
    }
    // A name of the right shape is not enough, as "cp1259" shows. The empty string and "--", which
    // holds only separators, give nullopt too.
    for (const char* unknown : {"utf-8-bom", "utf8bom", "klingon", "cp1259", "", "--"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(canonical_codec_name(unknown), std::nullopt);
    }
}

// One valid input for decode. The bytes are a std::string because UTF-16 and UTF-32 data holds
// zero bytes, at which a plain C string would end. Literals with such bytes need the s suffix,
// which keeps their full length.
struct DecodeCase {
    const char* name;
    std::string bytes;
    const char* codec;
    std::string text;
};

TEST(Decode, ValidData) {
    // Some literals are split, as in "\xBF" "a", because a hex escape takes in every hex digit
    // after it, and "\xBFa" would be read as one escape. In the pair row the units 0xD83D and
    // 0xDE42 join to U+1F642: 0x10000 + (0x3D << 10) + 0x242.
    const DecodeCase cases[] = {
        {"UTF-8", "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x99\x82", "utf-8",
         "zażółć 🙂"},
        {"UTF-8 mark dropped",
         "\xEF\xBB\xBF"
         "a",
         "utf-8-sig", "a"},
        {"UTF-8 mark kept",
         "\xEF\xBB\xBF"
         "a",
         "utf-8",
         "\uFEFF"
         "a"},
        {"UTF-8 sig without mark", "a", "utf-8-sig", "a"},
        {"UTF-16 LE with a pair", "a\0\x3D\xD8\x42\xDE"s, "utf-16-le", "a🙂"},
        {"UTF-16 BE", "\0a\x01\x05"s, "utf-16-be", "aą"},
        {"UTF-16 little-endian mark",
         "\xFF\xFE"
         "a\0"s,
         "utf-16", "a"},
        {"UTF-16 big-endian mark", "\xFE\xFF\0a"s, "utf-16", "a"},
        {"UTF-16 without mark is little-endian", "a\0"s, "utf-16", "a"},
        {"UTF-32 LE", "\x42\xF6\x01\0"s, "utf-32-le", "🙂"},
        {"UTF-32 big-endian mark", "\0\0\xFE\xFF\0\0\0a"s, "utf-32", "a"},
        {"ASCII", "a\tb", "ascii", "a\tb"},
        {"Latin-1", "\xE9\xFF", "latin-1", "éÿ"},
        {"cp1250 Polish", "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF", "cp1250", "ąćęłńóśźż"},
        {"cp852", "\xA5\x86", "cp852", "ąć"},
        {"cp932", "\x82\xA0", "cp932", "あ"},
        {"nothing", "", "utf-16", ""},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.bytes, c.codec), c.text);
        // Replacing may change only what is invalid, so on valid data both modes must agree.
        EXPECT_EQ(decode(c.bytes, c.codec, DecodeErrors::replace), c.text);
    }
}

// One invalid input with its outcome in both modes. The message holds only the part after "codec
// can't decode "; the test puts the start together from the codec name.
struct InvalidCase {
    std::string bytes;
    const char* codec;
    std::string message;
    std::string replaced;
};

TEST(Decode, InvalidDataStrictAndReplaced) {
    // A UTF-8 sequence cut short counts as one: F0 9F before "(" is reported as bytes 1-2, gives
    // one U+FFFD and leaves "(" in the text. ED A0 80 would be a surrogate, so ED is rejected
    // alone and A0 and 80 get marks of their own, three in all. In cp932, 81 before "9" costs only
    // the 81, and the "9" is kept.
    const InvalidCase cases[] = {
        {"abc\xFF", "utf-8", "byte 0xff in position 3: invalid start byte", "abc\uFFFD"},
        {"a\xE2(\xA1", "utf-8", "byte 0xe2 in position 1: invalid continuation byte",
         "a\uFFFD(\uFFFD"},
        {"a\xF0\x9F(", "utf-8", "bytes in position 1-2: invalid continuation byte", "a\uFFFD("},
        {"ab\xE2\x82", "utf-8", "bytes in position 2-3: unexpected end of data", "ab\uFFFD"},
        {"\xED\xA0\x80", "utf-8", "byte 0xed in position 0: invalid continuation byte",
         "\uFFFD\uFFFD\uFFFD"},
        {"\xC0\xAF", "utf-8", "byte 0xc0 in position 0: invalid start byte", "\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", "utf-8", "byte 0xf4 in position 0: invalid continuation byte",
         "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a\0b"s, "utf-16-le", "byte 0x62 in position 2: truncated data", "a\uFFFD"},
        {"\0\xD8"
         "A\0"s,
         "utf-16-le", "bytes in position 0-1: illegal UTF-16 surrogate",
         "\uFFFD"
         "A"},
        {"\0\xDC"s, "utf-16-le", "bytes in position 0-1: illegal encoding", "\uFFFD"},
        {"a\0\0\xD8"s, "utf-16-le", "bytes in position 2-3: unexpected end of data", "a\uFFFD"},
        {"\xD8\0\0A"s, "utf-16-be", "bytes in position 0-1: illegal UTF-16 surrogate",
         "\uFFFD"
         "A"},
        {"a\0\0"s, "utf-32-le", "bytes in position 0-2: truncated data", "\uFFFD"},
        {"\0\0\x11\0"s, "utf-32-le", "bytes in position 0-3: code point not in range(0x110000)",
         "\uFFFD"},
        {"\0\xD8\0\0"s, "utf-32-le",
         "bytes in position 0-3: code point in surrogate code point range(0xd800, 0xe000)",
         "\uFFFD"},
        {"ab\x80", "ascii", "byte 0x80 in position 2: ordinal not in range(128)", "ab\uFFFD"},
        {"a\x98"
         "b\x98",
         "cp1250", "byte 0x98 in position 1: character maps to <undefined>",
         "a\uFFFD"
         "b\uFFFD"},
        {"\x81"
         "9",
         "cp932", "byte 0x81 in position 0: illegal multibyte sequence",
         "\uFFFD"
         "9"},
        {"a\x81", "cp932", "byte 0x81 in position 1: incomplete multibyte sequence", "a\uFFFD"},
    };
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            decode(c.bytes, c.codec);
            // ADD_FAILURE records the failure and goes on, so the replacing check and the later
            // rows still run; FAIL would leave the whole test.
            ADD_FAILURE() << "decoded";
        } catch (const CodecError& e) {
            EXPECT_EQ(e.message(),
                      "'" + std::string(c.codec) + "' codec can't decode " + c.message);
        }
        EXPECT_EQ(decode(c.bytes, c.codec, DecodeErrors::replace), c.replaced);
    }
}

TEST(Decode, PositionsCountFromTheMarkAndTheBase) {
    // A mark that the codec drops still counts for positions.
    try {
        // Bytes 0 and 1 are the mark and bytes 2 and 3 are "a", so the odd last byte 0x62 stands
        // at position 4.
        decode(
            "\xFF\xFE"
            "a\0b"s,
            "utf-16");
        FAIL() << "decoded";
    } catch (const CodecError& e) {
        EXPECT_EQ(e.message(),
                  "'utf-16' codec can't decode byte 0x62 in position 4: truncated data");
    }
    try {
        // The last argument is added to the reported position: index 1 in these two bytes plus the
        // base 3 gives 4.
        decode("a\xFF", "utf-8", DecodeErrors::strict, 3);
        FAIL() << "decoded";
    } catch (const CodecError& e) {
        EXPECT_EQ(e.message(),
                  "'utf-8' codec can't decode byte 0xff in position 4: invalid start byte");
    }
}

TEST(Decode, UnknownEncodingFails) {
    try {
        decode("a", "utf-8-bom");
        FAIL() << "decoded";
    } catch (const LookupError& e) {
        EXPECT_EQ(e.message(), "unknown encoding: 'utf-8-bom'");
    }
}

TEST(Decode, LargeDataWithManyInvalidSequences) {
    // Every other byte invalid, across the converter's own buffer sizes.
    std::string bytes;
    // Even steps add 0xB9, which is "ą" in cp1250, and odd steps add 0x98, which has no character
    // there. Each pair becomes two bytes of UTF-8 for "ą" and three for U+FFFD, so 100000 pairs
    // give 500000 bytes.
    for (int i = 0; i < 200000; ++i) bytes += i % 2 ? "\x98" : "\xB9";
    std::string replaced = decode(bytes, "cp1250", DecodeErrors::replace);
    EXPECT_EQ(replaced.size(), 100000u * (2 + 3));
    EXPECT_EQ(replaced.substr(0, 5), "ą\uFFFD");
    std::string utf8(3000000, 'a');
    // 0xC3 opens a two-byte sequence but is the last byte here. Its position must count from the
    // start of the data, not from that of an inner block.
    utf8[2999999] = '\xC3';
    try {
        decode(utf8, "utf-8");
        FAIL() << "decoded";
    } catch (const CodecError& e) {
        EXPECT_EQ(
            e.message(),
            "'utf-8' codec can't decode byte 0xc3 in position 2999999: unexpected end of data");
    }
}

TEST(TextEncoder, EachKindAndWhatItCannotHold) {
    const struct {
        const char* codec;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"utf-8", "\xC5\xBDlu\xC5\xA5 \xF0\x9D\x84\x9E", "\xC5\xBDlu\xC5\xA5 \xF0\x9D\x84\x9E"},
        {"utf-8", "a\xFF\xC5", "a??"},
        {"utf-8-sig", "\xC3\xA9", "\xC3\xA9"},
        {"ascii", "a\xC3\xA9\x7F", "a?\x7F"},
        {"latin-1", "\xC3\xA9\xE2\x82\xAC\xC3\xBF", "\xE9?\xFF"},
        {"utf-16-le", "a\xF0\x9D\x84\x9E", "a\0\x34\xD8\x1E\xDD"s},
        {"utf-16-be", "\xE2\x82\xAC\xFF", "\x20\xAC\0?"s},
        {"utf-16", "a", "a\0"s},
        {"utf-32-be", "\xF0\x9D\x84\x9E", "\0\x01\xD1\x1E"s},
        {"utf-32", "a", "a\0\0\0"s},
        {"cp1250", "\xC5\xBDlu\xC5\xA5 \xE2\x82\xAC \xE6\x97\xA5", "\x8Elu\x9D \x80 ?"},
        {"cp1250",
         "a\xFF"
         "b\xC5",
         "a?b?"},
        {"koi8-r", "\xD0\x9F\xD1\x80\xD0\xB8", "\xF0\xD2\xC9"},
        {"cp932", "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9", "\x93\xFA\x96\x7B ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + c.text);
        EXPECT_EQ(TextEncoder(c.codec).encode(c.text), c.bytes);
    }
}

// The byte-order mark comes from stream_start, apart from encode, so it can be written once before
// text that is encoded in pieces. In these rows utf-8-sig, utf-16 and utf-32 have one, while
// utf-16-le, whose name fixes the byte order, has none.
TEST(TextEncoder, NamesAndTheStartOfAStream) {
    const struct {
        const char* codec;
        const char* name;
        std::string start;
    } cases[] = {
        {"UTF8", "utf-8", ""},           {"utf_8_sig", "utf-8-sig", "\xEF\xBB\xBF"},
        {"UTF16", "utf-16", "\xFF\xFE"}, {"utf-32", "utf-32", "\xFF\xFE\0\0"s},
        {"UTF-16LE", "utf-16-le", ""},   {"windows-1250", "cp1250", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        const TextEncoder encoder(c.codec);
        EXPECT_EQ(encoder.name(), c.name);
        EXPECT_EQ(encoder.stream_start(), c.start);
    }
    try {
        TextEncoder("klingon");
        FAIL() << "made";
    } catch (const LookupError& e) {
        EXPECT_EQ(e.message(), "unknown encoding: 'klingon'");
    }
}

TEST(TextEncoder, LargeTextWithManyCharactersTheCodePageLacks) {
    // Every other character lacking, across the converter's own buffer sizes.
    std::string text;
    // In cp1250 "ą" is 0xB9 and "日" is lacking, so each five bytes of UTF-8 become two: 500000
    // bytes go in and 200000 come out.
    for (int i = 0; i < 100000; ++i) text += "\xC4\x85\xE6\x97\xA5";  // "ą日"
    std::string expected;
    for (int i = 0; i < 100000; ++i) expected += "\xB9?";
    EXPECT_EQ(TextEncoder("cp1250").encode(text), expected);
}

#ifdef _WIN32
TEST(PreferredEncoding, IsTheSystemsCodePage) {
    // The ANSI code page, by a name the registry knows.
    const std::string name = preferred_encoding();
    EXPECT_EQ(name, "cp" + std::to_string(::GetACP()));
    EXPECT_EQ(decode("abc", name), "abc");
}
#else
TEST(PreferredEncoding, FromTheLocaleSettings) {
    {
        // LC_ALL outranks LC_CTYPE and LANG, so the machine's own locale settings don't affect the
        // result. Each setting has its own block, so the first ScopedEnv is destroyed before the
        // second is made.
        test_support::ScopedEnv env("LC_ALL", "C.UTF-8");
        EXPECT_EQ(preferred_encoding(), "utf-8");
    }
    {
        // The C locale says ASCII; its text is taken as UTF-8.
        test_support::ScopedEnv env("LC_ALL", "C");
        EXPECT_EQ(preferred_encoding(), "utf-8");
    }
}
#endif

}  // namespace
}  // namespace Core::Platform
