/*
 * Checks file_hash against fixed digests and exact failure messages. Bytes passed as data are
 * hashed ahead of the file's content, so different splits of "abc" between the two must give one
 * digest. An unknown algorithm ends in a ValueError and a missing file in an OSError.
 */
#include "Core/FileTools/file_hash.hpp"

#include <gtest/gtest.h>

#include "Core/error.hpp"
#include "support/temp_dir.hpp"

namespace Core::FileTools {
namespace {

using ::test_support::TempDir;

TEST(FileHashTest, DigestOfDataAndContent) {
    TempDir dir;
    // 512 rounds of 256 values make 131072 bytes holding every byte value, including zero and line
    // ends, so reading as text or stopping at a zero would change the digest.
    std::string block;
    for (int i = 0; i < 512; ++i) {
        for (int b = 0; b < 256; ++b) block += static_cast<char>(b);
    }
    struct Case {
        std::string content;
        std::string algorithm;
        std::optional<std::string_view> data;
        std::string digest;
    };
    const Case cases[] = {
        {"", "xxh64", std::nullopt, "ef46db3751d8e999"},  // digest of empty input
        {"abc", "xxh64", std::nullopt, "44bc2cf5ad770999"},
        {"", "xxh64", "abc", "44bc2cf5ad770999"},
        {"c", "xxh64", "ab", "44bc2cf5ad770999"},  // data first, then the content
        {block, "xxh64", std::nullopt, "52cd6daab600f759"},
        {block + "tail", "sha256", std::nullopt,
         "022be68de8aad1e4c5d177735c84a61f92f7cbc5ba75dee163e1d383eaecca32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.algorithm + " of " + std::to_string(c.content.size()) + " bytes");
        const auto file = dir.write("f.bin", c.content);
        EXPECT_EQ(file_hash(file, c.algorithm, c.data), c.digest);
    }
    // With no algorithm named, the result equals the xxh64 digest of "abc" in the table.
    EXPECT_EQ(file_hash(dir.write("g.bin", "abc")), "44bc2cf5ad770999");
    // The path may also be a plain string. The result is the ordinary SHA-256 of "abc", so the
    // last argument does not alter the digest.
    EXPECT_EQ(file_hash((dir.path() / "g.bin").string(), "sha256", std::nullopt, true),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(FileHashTest, Failures) {
    TempDir dir;
    const auto file = dir.write("f.bin", "x");
    // The inner catch checks the message and then rethrows; without the rethrow EXPECT_THROW would
    // see no exception and fail.
    EXPECT_THROW(
        {
            try {
                file_hash(file, "nope");
            } catch (const ValueError& e) {
                EXPECT_EQ(e.message(), "unsupported hash type nope");
                throw;
            }
        },
        ValueError);
    const auto missing = dir.path() / "missing.bin";
    EXPECT_THROW(
        {
            try {
                file_hash(missing);
            } catch (const OSError& e) {
                EXPECT_EQ(e.message(),
                          "[Errno 2] No such file or directory: '" + missing.string() + "'");
                throw;
            }
        },
        OSError);
}

}  // namespace
}  // namespace Core::FileTools
