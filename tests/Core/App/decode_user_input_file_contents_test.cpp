// Decoding of user files: named encodings, marks and zero bytes, XML
// declarations, trials with the Polish rule, line ends, and the failures.
#include "Core/App/decode_user_input_file_contents.hpp"

#include <gtest/gtest.h>

#include <random>

#include "Core/App/detect_newline.hpp"
#include "Core/Platform/codecs.hpp"
#include "Core/TextTools/detail/unicode.hpp"
#include "Core/nested_error_messages.hpp"

namespace Core::App {
namespace {

using namespace std::string_literals;

// "Zażółć gęślą jaźń" in cp1250, and in UTF-8.
const std::string POLISH_CP1250 = "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1";
// The expected texts in these tests are plain literals, so they hold UTF-8 only when the compiler
// reads and stores the source as UTF-8.
const std::string POLISH = "Zażółć gęślą jaźń";

// One decoding that must succeed. The first field names the row in a failure message; the others
// are the four arguments of the call and its result.
struct Case {
    const char* name;
    const char* filename;
    // A std::string, since many rows hold zero bytes. Such a row needs the s suffix on its
    // literal: built from a plain literal, the string would end at the first zero.
    std::string bytes;
    // Empty when no encoding is named, which leaves the choice to marks, zero bytes, the XML
    // declaration or the trials.
    const char* encoding;
    // Given in each row, so that the result does not depend on the machine the test runs on.
    const char* system_encoding;
    // The expected text in UTF-8, with each line end turned into a single LF.
    std::string text;
};

TEST(DecodeUserInputFileContents, Decodes) {
    // The bytes D3 B3 are valid in both trial encodings: "Ół" in cp1250, "ӳ" (U+04F3) in UTF-8. On
    // a cp1250 system the Polish reading wins for a.txt, while the .yaml suffix or a cp1252 system
    // gives the UTF-8 one. C3 A9 is "Ă©" in cp1250, which is not Polish, so it stays "é". Some
    // literals are split after a mark because a hex escape takes in every hex digit that follows:
    // "\xFEa" would be one escape, not the byte FE and an "a".
    const Case cases[] = {
        {"ASCII with CR LF", "a.txt", "one\r\ntwo\r\n", "", "utf-8", "one\ntwo\n"},
        {"ASCII with CR", "a.txt", "one\rtwo", "", "utf-8", "one\ntwo"},
        {"no line end: unchanged", "a.txt", "one two", "", "utf-8", "one two"},
        {"empty", "a.txt", "", "", "utf-8", ""},
        {"UTF-8 with the mark", "a.txt", "\xEF\xBB\xBF" + POLISH + "\r\n", "", "cp1250",
         POLISH + "\n"},
        {"UTF-8 without the mark", "a.txt", POLISH, "", "utf-8", POLISH},
        {"UTF-16 LE without mark, ASCII first", "a.txt", "a\0\r\0\n\0\x05\x01"s, "", "utf-8",
         "a\ną"},
        {"UTF-16 LE with the mark", "a.txt",
         "\xFF\xFE"
         "a\0\r\0\n\0\x05\x01"s,
         "", "utf-8", "a\ną"},
        {"UTF-16 BE with the mark", "a.txt", "\xFE\xFF\0a\x01\x05"s, "", "utf-8", "aą"},
        {"UTF-16 BE without mark", "a.txt", "\0a\x01\x05"s, "", "utf-8", "aą"},
        {"UTF-32 LE with the mark", "a.txt", "\xFF\xFE\0\0a\0\0\0\x05\x01\0\0"s, "", "utf-8", "aą"},
        {"UTF-32 BE without mark", "a.txt", "\0\0\0a\0\0\x01\x05"s, "", "utf-8", "aą"},
        {"cp1250 Polish text on a cp1250 system", "a.txt", POLISH_CP1250 + "\r\n", "", "cp1250",
         POLISH + "\n"},
        {"valid in both, Polish in cp1250: cp1250", "a.txt", "\xD3\xB3", "", "cp1250", "Ół"},
        {"valid in both, not Polish in cp1250: UTF-8", "a.txt", "\xC3\xA9", "", "cp1250", "é"},
        {"valid in both, but the suffix says UTF-8", "a.yaml", "\xD3\xB3", "", "cp1250", "ӳ"},
        {"UTF-8 Polish in YAML on a cp1250 system", "a.YAML", POLISH, "", "cp1250", POLISH},
        {"valid in both on another system: UTF-8", "a.txt", "\xD3\xB3", "", "cp1252", "ӳ"},
        {"a U+FFFD in the file fails the UTF-8 trial", "a.txt", "\xEF\xBF\xBD", "", "cp1250",
         "ďż˝"},
        {"not UTF-8 on another system: the system encoding", "a.txt", "caf\xE9", "", "cp1252",
         "café"},
        {"named encoding", "a.txt", POLISH_CP1250, "windows-1250", "utf-8", POLISH},
        {"named encoding by alias and case", "a.yaml", "caf\xC3\xA9\r\n", "UTF8", "cp1250",
         "café\n"},
        {"named utf-8-bom with the mark", "a.txt",
         "\xEF\xBB\xBF"
         "a",
         "utf-8-bom", "utf-8", "a"},
        {"named utf-16 follows the mark", "a.txt", "\xFE\xFF\0a"s, "utf-16", "utf-8", "a"},
        {"named utf-16 follows a UTF-8 mark", "a.txt",
         "\xEF\xBB\xBF"
         "a",
         "utf-16", "utf-8", "a"},
        {"XML declaring its encoding", "a.xml",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<a>\xB9</a>\r\n", "", "utf-8",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<a>ą</a>\n"},
        {"XML without declared encoding: by trial", "a.XML",
         "<?xml version=\"1.0\"?><a>caf\xC3\xA9</a>", "", "cp1250",
         "<?xml version=\"1.0\"?><a>café</a>"},
        {"declaration in a file that is no XML counts nothing", "a.txt",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xC3\xA9</a>", "", "utf-8",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>é</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(
                decode_user_input_file_contents(c.filename, c.bytes, c.encoding, c.system_encoding),
                c.text);
        } catch (const std::exception&) {
            // An exception is turned into a recorded failure with its description, so the loop
            // goes on and the remaining rows are still checked.
            ADD_FAILURE() << describe_failure(std::current_exception());
        }
    }
}

// One decoding that must fail, with what the whole chain of nested exceptions has to look like.
struct FailureCase {
    const char* name;
    const char* filename;
    std::string bytes;
    const char* encoding;
    const char* system_encoding;
    // The messages of the chain, outermost first and the root cause last. A row with a single
    // message expects the failure to arrive with no "while ..." layer around it.
    Sequence messages;
    /// The type of the root cause.
    std::string root;
};

TEST(DecodeUserInputFileContents, Fails) {
    // Positions count from the start of the file, mark included: in FF FE 61 00 00 DC the mark
    // takes bytes 0-1 and "a" bytes 2-3, so the lone surrogate is reported at 4-5. XML columns
    // count from zero: the 30 characters up to and including encoding=" put the unknown name at
    // column 30. With no encoding named, a failed last trial has two outer layers, one for the
    // unknown encoding and one naming the system's.
    const FailureCase cases[] = {
        {"LF and CR LF",
         "a.txt",
         "a\nb\r\n",
         "",
         "utf-8",
         {"Unambiguous newlines: Unix (LF) and Windows (CR-LF)"},
         "Core::App::UnambiguousNewlines"},
        {"all three kinds",
         "a.txt",
         "a\rb\nc\r\n",
         "",
         "utf-8",
         {"Unambiguous newlines: Mac (CR), Unix (LF) and Windows (CR-LF)"},
         "Core::App::UnambiguousNewlines"},
        {"utf-8-bom without the mark",
         "a.txt",
         "abc",
         "utf-8-bom",
         "utf-8",
         {"while decoding with utf-8-bom encoding",
          "missing expected BOM required by encoding 'utf-8-bom'"},
         "Core::App::UserDecodeError"},
        {"unknown encoding",
         "a.txt",
         "abc",
         "klingon",
         "utf-8",
         {"while decoding with klingon encoding", "unknown encoding: 'klingon'"},
         "Core::App::UserLookupError"},
        {"a bom word that stays: unknown",
         "a.txt",
         "abc",
         "utf8bom",
         "utf-8",
         {"while decoding with utf8bom encoding", "unknown encoding: 'utf8bom'"},
         "Core::App::UserLookupError"},
        {"invalid bytes in the named encoding",
         "a.txt",
         "abc\xFF",
         "utf-8",
         "utf-8",
         {"while decoding with utf-8 encoding",
          "'utf-8' codec can't decode byte 0xff in position 3: invalid start byte"},
         "Core::App::UserDecodeError"},
        {"invalid bytes after a mark: position in the file",
         "a.txt",
         "\xFF\xFE"
         "a\0\0\xDC"s,
         "utf-16",
         "utf-8",
         {"while decoding with utf-16 encoding",
          "'utf-16-le' codec can't decode bytes in position 4-5: illegal encoding"},
         "Core::App::UserDecodeError"},
        {"cp1250 text on a UTF-8 system",
         "a.txt",
         POLISH_CP1250,
         "",
         "utf-8",
         {"while decoding with unknown encoding",
          "while decoding with system default encoding utf-8",
          "'utf-8' codec can't decode byte 0xbf in position 2: invalid start byte"},
         "Core::App::UserDecodeError"},
        {"undefined byte on a cp1250 system, not UTF-8 either",
         "a.txt",
         "a\x98\xFF",
         "",
         "cp1250",
         {"while decoding with unknown encoding",
          "while decoding with system default encoding cp1250",
          "'cp1250' codec can't decode byte 0x98 in position 1: character maps to <undefined>"},
         "Core::App::UserDecodeError"},
        {"unknown system encoding",
         "a.txt",
         "caf\xE9",
         "",
         "klingon",
         {"while decoding with unknown encoding",
          "while decoding with system default encoding klingon", "unknown encoding: 'klingon'"},
         "Core::App::UserLookupError"},
        {"XML declaring a sig encoding without the mark",
         "a.xml",
         "<?xml version=\"1.0\" encoding=\"utf-8-sig\"?><a/>",
         "",
         "utf-8",
         {"while decoding with encoding utf-8-sig from XML header",
          "missing expected BOM required by encoding 'utf-8-sig'"},
         "Core::App::UserDecodeError"},
        // The failures of the codec and of the XML parser are not the user's
        // to fix and reach the caller as they are.
        {"UTF-16 found by its mark, then cut short",
         "a.txt",
         "\xFF\xFE"
         "a\0b"s,
         "",
         "utf-8",
         {"'utf-16-le' codec can't decode byte 0x62 in position 4: truncated data"},
         "Core::CodecError"},
        {"XML that does not parse",
         "a.xml",
         "<?xml version=\"1.0\"?>\n<a>",
         "",
         "utf-8",
         {"no element found: line 2, column 3"},
         "Core::XmlParserError"},
        {"XML declaring an encoding unknown to the registry",
         "a.xml",
         "<?xml version=\"1.0\" encoding=\"klingon\"?><a/>",
         "",
         "utf-8",
         {"unknown encoding: line 1, column 30"},
         "Core::XmlParserError"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The result is dropped, as returning at all is already wrong here.
            decode_user_input_file_contents(c.filename, c.bytes, c.encoding, c.system_encoding);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception&) {
            // Held in a variable because both checks below walk the same chain.
            std::exception_ptr e = std::current_exception();
            // Compared as whole sequences, so a missing, extra or reordered layer fails the row as
            // well as a changed word.
            EXPECT_EQ(Value(nested_error_messages(e)), Value(c.messages));
            // The last entry is the innermost exception. Its type is checked apart from the text
            // because callers tell user errors from codec, parser and newline errors by type.
            EXPECT_EQ(error_type_name(get_nested_exceptions_by_cause(e).back()), c.root);
        }
    }
}

#ifdef _WIN32
TEST(DecodeUserInputFileContents, SystemCodePageByDefault) {
    // Not ASCII, not UTF-8: the last trial takes the system's ANSI code page.
    const std::string system = Platform::preferred_encoding();
    // The byte E9 stands for different letters in different code pages, so the expected text is
    // worked out with the system's own. Its input already has a bare LF, which shows that CR LF
    // was reduced as well.
    EXPECT_EQ(decode_user_input_file_contents("a.txt", "caf\xE9\r\n"),
              Platform::decode("caf\xE9\n", system));
    // The message below names the code page and the byte it lacks, so it holds for cp1252 alone.
    // The skip leaves the test here, after the check above has already run on every code page.
    if (system != "cp1252")
        GTEST_SKIP() << "the failure is shown for cp1252; the system has " << system;
    try {
        // 81 has no character in cp1252, and as a continuation byte with nothing before it, it is
        // not UTF-8 either, so both trials fail.
        decode_user_input_file_contents("a.txt", "\x81");
        FAIL() << "no failure";
    } catch (const UserError& e) {
        EXPECT_EQ(Value(nested_error_messages(std::current_exception())),
                  Value(Sequence{"while decoding with unknown encoding",
                                 "while decoding with system default encoding cp1252",
                                 "'cp1252' codec can't decode byte 0x81 in position 0: character "
                                 "maps to <undefined>"}));
    }
}
#else
TEST(DecodeUserInputFileContents, SystemEncodingByDefault) {
    // Not ASCII, not UTF-8: the last trial takes the system's preferred
    // encoding, UTF-8 here, and names it.
    try {
        // FF occurs nowhere in valid UTF-8, so the very first byte fails and the position is 0.
        decode_user_input_file_contents("a.txt", "\xFF");
        FAIL() << "no failure";
    } catch (const UserError& e) {
        EXPECT_EQ(Value(nested_error_messages(std::current_exception())),
                  Value(Sequence{
                      "while decoding with unknown encoding",
                      "while decoding with system default encoding utf-8",
                      "'utf-8' codec can't decode byte 0xff in position 0: invalid start byte"}));
    }
}
#endif

// Tells whether the whole text decodes as UTF-8, one character after the other. An empty text
// counts as valid.
bool is_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        TextTools::Decoded d = TextTools::decode_utf8(text, i);
        // A negative code point marks bytes that do not decode; one such place settles the answer.
        if (d.code_point < 0) return false;
        // Moves on by the bytes the character took. The loop ends only because a decoded character
        // has a length of at least one.
        i += d.length;
    }
    return true;
}

TEST(DecodeUserInputFileContents, AnyBytesGiveTextOrAClearFailure) {
    // Short random data with every path's favourite bytes: never a crash, the
    // result is valid text, and every failure is one of the kinds the
    // decoding names.
    const char alphabet[] = {'\0',   '\n',   '\r',   'a',    '<',    '?',    '\x80', '\xB9',
                             '\xBF', '\xC3', '\xD8', '\xDC', '\xEF', '\xFE', '\xFF'};
    // A fixed seed gives the same data on each run, so a failure can be repeated. The numbers are
    // taken with % straight from the generator, whose sequence the C++ standard fixes; the output
    // of the standard distributions may differ between libraries.
    std::mt19937 random(20240601);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 11, so empty files and sequences cut short by the end both come
        // up.
        std::string bytes(random() % 12, '\0');
        // The alphabet is an array of single characters, not a string literal, so sizeof is
        // exactly its 15 entries with no closing zero added.
        for (char& b : bytes) b = alphabet[random() % sizeof alphabet];
        // Each byte string takes four paths: with and without the Polish rule, and with and
        // without the XML handling.
        for (const char* system : {"utf-8", "cp1250"}) {
            for (const char* filename : {"a.txt", "a.xml"}) {
                // Prints the bytes in escaped form, since they are mostly not printable text.
                SCOPED_TRACE(testing::PrintToString(bytes));
                // The empty handlers below are the list of permitted failures. An exception of
                // another kind leaves the test body and fails the test, so a new kind of failure
                // has to be added here on purpose.
                try {
                    std::string text = decode_user_input_file_contents(filename, bytes, {}, system);
                    EXPECT_TRUE(is_utf8(text));
                } catch (const UserError&) {
                } catch (const CodecError&) {
                } catch (const XmlParserError&) {
                } catch (const UnambiguousNewlines&) {
                }
            }
        }
    }
}

TEST(DecodeUserInputFileContents, LargeInvalidTextFailsWithThePosition) {
    // Fifty million bytes, with the fault almost at the end, so nearly the whole text is valid
    // before the decoding fails.
    std::string bytes(50'000'000, 'a');
    // An LF at 99, 199 and so on gives lines of 100 bytes with one kind of line end, so no newline
    // failure can come in the way.
    for (size_t i = 99; i < bytes.size(); i += 100) bytes[i] = '\n';
    // C3 opens a two-byte character, but an "a" follows. The index ends in 90, so no LF is
    // overwritten, and nine bytes remain after it, which makes this a bad continuation and not a
    // text cut short.
    bytes[49'999'990] = '\xC3';
    try {
        decode_user_input_file_contents("big.txt", bytes, {}, "utf-8");
        FAIL() << "no failure";
    } catch (const UserError&) {
        EXPECT_EQ(Value(nested_error_messages(std::current_exception())),
                  Value(Sequence{"while decoding with unknown encoding",
                                 "while decoding with system default encoding utf-8",
                                 "'utf-8' codec can't decode byte 0xc3 in position 49999990: "
                                 "invalid continuation byte"}));
    }
}

TEST(IsAscii, EveryByteBelow128) {
    EXPECT_TRUE(is_ascii(""));
    // The suffix keeps the zero byte in the string; 7F is the highest value that still counts as
    // ASCII.
    EXPECT_TRUE(is_ascii("a\x7F\0"s));
    // 80 is the first value beyond the range.
    EXPECT_FALSE(is_ascii("a\x80"));
}

TEST(ReadXmlEncoding, TheDeclaredEncoding) {
    // The name comes back as it is written, with its case kept.
    EXPECT_EQ(read_xml_encoding("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a/>"),
              "ISO-8859-2");
    // A declaration without an encoding and a document without a declaration give the same answer:
    // none.
    EXPECT_EQ(read_xml_encoding("<?xml version=\"1.0\"?><a/>"), std::nullopt);
    EXPECT_EQ(read_xml_encoding("<a/>"), std::nullopt);
    // The document is parsed to its end: the unclosed element is an error even though there is no
    // declaration to read.
    EXPECT_THROW(read_xml_encoding("<a>"), XmlParserError);
}

TEST(DecodeIfUtfEncoding, OnlyWithAMarkOrZeroBytes) {
    // The mark is not part of the resulting text.
    EXPECT_EQ(decode_if_utf_encoding("\xEF\xBB\xBF"
                                     "a"),
              "a");
    // Without a mark the zero byte decides: "a" followed by zero is read as one UTF-16 LE
    // character.
    EXPECT_EQ(decode_if_utf_encoding("a\0"s), "a");
    // No result means that neither sign was found, and the caller has to choose the encoding in
    // another way.
    EXPECT_EQ(decode_if_utf_encoding("ab"), std::nullopt);
    // Once a mark has settled the encoding, bad bytes are a failure and not "no result", so no
    // other encoding is tried.
    EXPECT_THROW(decode_if_utf_encoding("\xEF\xBB\xBF\xFF"), CodecError);
}

}  // namespace
}  // namespace Core::App
