// Reading user text files: what is no file, what cannot be read, what is
// too large, and a file read and decoded.
#include "Core/App/read_user_text_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "Core/App/decode_user_input_file_contents.hpp"
#include "Core/nested_error_messages.hpp"
#include "support/temp_dir.hpp"

namespace Core::App {
namespace {

// Runs `body` and gives the messages of its failure chain as one value. std::current_exception()
// is set only while the handler runs, so the messages are gathered inside the catch. With no
// exception the result is a plain string, which cannot equal the sequences the tests expect.
Value messages_of_failure(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception&) {
        return Value(nested_error_messages(std::current_exception()));
    }
    return Value("no failure");
}

TEST(ReadUserTextFile, DecodesTheFile) {
    test_support::TempDir dir;
    // The escapes spell the byte order mark and then ó, ł and ć in UTF-8; the expected text has no
    // mark and has LF for CRLF.
    dir.write("conf.yaml", "\xEF\xBB\xBFname: Zaż\xC3\xB3\xC5\x82\xC4\x87\r\nempty:\r\n");
    dir.write("empty.txt", "");
    dir.write("plain.txt", "no line end");
    // A lone 0xB9 is not valid UTF-8, but in cp1250 it is ą.
    dir.write("legacy.txt", "\xB9");
    EXPECT_EQ(read_user_text_file(dir.path() / "conf.yaml"), "name: Zażółć\nempty:\n");
    EXPECT_EQ(read_user_text_file(dir.path() / "empty.txt"), "");
    EXPECT_EQ(read_user_text_file(dir.path() / "plain.txt"), "no line end");
    EXPECT_EQ(read_user_text_file(dir.path() / "legacy.txt", "cp1250"), "ą");
}

TEST(ReadUserTextFile, WhatIsNoRegularFileIsMissing) {
    test_support::TempDir dir;
    // A directory exists but is no regular file, so it fails with the same message as an absent
    // name.
    std::filesystem::create_directory(dir.path() / "sub");
    for (const char* name : {"nothing.yaml", "sub"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(messages_of_failure([&] { read_user_text_file(dir.path() / name); }),
                  Value(Sequence{"missing file"}));
    }
}

TEST(ReadUserTextFile, DecodingFailuresKeepTheirChain) {
    test_support::TempDir dir;
    dir.write("a.txt", "abc");
    EXPECT_EQ(messages_of_failure([&] { read_user_text_file(dir.path() / "a.txt", "utf-8-bom"); }),
              Value(Sequence{"while decoding with utf-8-bom encoding",
                             "missing expected BOM required by encoding 'utf-8-bom'"}));
}

TEST(ReadUserTextFile, LargeFiles) {
    test_support::TempDir dir;
    // Just below the bound: read whole, line ends made LF.
    std::string line(98, 'x');
    line += "\r\n";
    std::string big;
    big.reserve(50'000'000);
    while (big.size() < 50'000'000) big += line;
    dir.write("big.txt", big);
    std::string text = read_user_text_file(dir.path() / "big.txt");
    // Every 100-byte line loses its CR: 500,000 lines of 99 bytes are 49,500,000.
    EXPECT_EQ(text.size(), big.size() / 100 * 99);
    EXPECT_EQ(text.substr(0, 100), std::string(98, 'x') + "\nx");

    // At the bound: read; above it: refused before it is read.
    std::filesystem::path huge = dir.write("huge.txt", std::string(MAX_USER_TEXT_FILE_SIZE, 'a'));
    EXPECT_EQ(read_user_text_file(huge).size(), MAX_USER_TEXT_FILE_SIZE);
    // Grows the file by a single byte, to the smallest size that is refused.
    std::filesystem::resize_file(huge, MAX_USER_TEXT_FILE_SIZE + 1);
    EXPECT_EQ(messages_of_failure([&] { read_user_text_file(huge); }),
              Value(Sequence{"error reading file", "file larger than 64 MiB"}));
}

}  // namespace
}  // namespace Core::App
