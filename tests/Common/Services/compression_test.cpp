/*
 * Runs the compressors against real files in a temporary directory. A name picks a creator, the
 * creator makes a compressor, and `compress` moves the source's lines through a line processor
 * into the destination and removes the source. The tests read the results back with a bzip2 reader
 * of the test support code and also check what is left on disk.
 */
#include "Common/Services/compression.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "Core/error.hpp"
#include "Core/value.hpp"
#include "support/bzip2.hpp"
#include "support/temp_dir.hpp"

namespace Common::Services {
namespace {

namespace fs = std::filesystem;

using ::test_support::bzip2_decompress;
using ::test_support::bzip2_stream_count;
using ::test_support::TempDir;

/// Upper-cases ASCII letters and numbers the lines.
class Shouting : public LineProcessor {
  public:
    std::string process(std::string_view line) const override {
        std::string result = std::to_string(++count_) + ": ";
        // Bytes of multi-byte UTF-8 letters lie outside `a` to `z` and pass through, so
        // `Žluťoučký` becomes `ŽLUťOUčKý`.
        for (char c : line) result += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        return result;
    }

  private:
    // Mutable because `process` is const. The count lives as long as the object, so a fresh
    // `Shouting()` starts again at 1.
    mutable int count_ = 0;
};

// Holds a `\n` ending, a `\r\n` ending and a last line without one, so a lost or added line end
// shows up in the comparisons.
const std::string log_text = "first line\nŽluťoučký kůň\r\nlast line without end";

TEST(Compression, NamesGiveTheirCompressors) {
    struct Case {
        std::optional<std::string> name;
        const char* ext;
    };
    for (const auto& c : {Case{std::nullopt, ""}, Case{"bz2", ".bz2"}, Case{"bzip2", ".bz2"}}) {
        SCOPED_TRACE(c.name.value_or("absent"));
        EXPECT_EQ(compressor_creator(c.name)()->ext(), c.ext);
    }
    // `BZ2` is refused although `bz2` is known: case matters.
    for (const char* unknown : {"zip", "BZ2", ""}) {
        SCOPED_TRACE(unknown);
        try {
            compressor_creator(std::string(unknown));
            ADD_FAILURE() << "no failure";
        } catch (const Core::ValueError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Unknown compression: " + Core::repr(std::string_view(unknown)));
        }
    }
}

TEST(Compression, Bzip2WritesTheLinesAndRemovesTheSource) {
    TempDir dir;
    auto compressor = compressor_creator("bz2")();
    std::string source = dir.write("app.log", log_text).string();
    std::string dest = (dir.path() / "app.2013-01-12.log").string();
    compressor->compress(source, dest, *unchanged_lines());
    EXPECT_FALSE(fs::exists(source));
    // The compressor appends its own extension, so nothing may appear under the bare name.
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(bzip2_decompress(dest + ".bz2"), log_text);

    // A second file into the same name adds a stream instead of replacing.
    dir.write("app.log", "more\n");
    compressor->compress(source, dest, Shouting());
    EXPECT_EQ(bzip2_stream_count(dir.read("app.2013-01-12.log.bz2")), 2);
    // Decompressing reads both streams as one text. The new processor saw only `more`, hence the
    // number 1.
    EXPECT_EQ(bzip2_decompress(dest + ".bz2"), log_text + "1: MORE\n");
}

TEST(Compression, WithoutCompressionTheFileMovesOrTakesTheProcessedLines) {
    TempDir dir;
    auto compressor = compressor_creator(std::nullopt)();
    std::string source = dir.write("app.log", log_text).string();
    std::string dest = (dir.path() / "moved.log").string();
    compressor->compress(source, dest, *unchanged_lines());
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(dir.read("moved.log"), log_text);

    dir.write("app.log", log_text);
    compressor->compress(source, (dir.path() / "processed.log").string(), Shouting());
    EXPECT_EQ(dir.read("processed.log"),
              "1: FIRST LINE\n2: ŽLUťOUčKý Kůň\r\n3: LAST LINE WITHOUT END");

    dir.write("app.log", "appended\n");
    compressor->compress(source, dest, *unchanged_lines());
    // The uncompressed path also appends: `moved.log` still holds the text from the first call.
    EXPECT_EQ(dir.read("moved.log"), log_text + "appended\n") << "an existing file is added to";
}

TEST(Compression, AMissingSourceFailsAndWritesNothing) {
    TempDir dir;
    for (const std::optional<std::string>& name :
         {std::optional<std::string>(), std::optional<std::string>("bz2")}) {
        SCOPED_TRACE(name.value_or("absent"));
        auto compressor = compressor_creator(name)();
        std::string source = (dir.path() / "missing.log").string();
        EXPECT_THROW(compressor->compress(source, (dir.path() / "out.log").string(), Shouting()),
                     Core::OSError);
        // Neither the output nor a partly written one with the extension may be left. The
        // directory is shared by both rounds, so a leftover of the first would also fail the
        // second.
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

}  // namespace
}  // namespace Common::Services
