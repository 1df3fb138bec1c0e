/*
 * Checks hash objects made by algorithm name, their settings, and the helpers that feed them from
 * streams and files. new_ makes the object, update adds bytes in as many pieces as the caller
 * likes, and hexdigest gives the digest so far without ending the hash. Expected digests are fixed
 * texts or come from a second route to the same value. Algorithms that the system's library may
 * lack are skipped, not failed. The stream tests also watch how the data is read, not just the
 * digest that results.
 */
#include "Core/hashing.hpp"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cctype>
#include <cstring>
#include <sstream>

#include "Core/error.hpp"
#include "support/temp_dir.hpp"

namespace Core::hashing {
namespace {

using ::test_support::TempDir;

/// 131076 bytes: every byte value 512 times, then "tail".
std::string sample_data() {
    // The 512 rounds of 256 bytes make 131072, exactly one read buffer, so the 4 bytes of the tail
    // force a second read that is nearly empty.
    std::string data;
    for (int i = 0; i < 512; ++i) {
        for (int b = 0; b < 256; ++b) data += static_cast<char>(b);
    }
    return data + "tail";
}

std::string hex(std::string_view algorithm, std::string_view data) {
    return new_(algorithm, data)->hexdigest();
}

/// Whether the system's cryptographic library may lack the digest: CNG, which
/// serves them on Windows, has no SHA-224, SHA-512/t, BLAKE2 or SHAKE, and
/// SHA-3 only on recent systems.
bool system_may_lack(std::string algorithm) {
#ifdef _WIN32
    // Lower case first, because cases may spell a name as SHA256, which has to match sha256 below
    // and not count as lacking.
    for (char& c : algorithm) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !algorithm.starts_with("xxh") && algorithm != "md5" && algorithm != "sha1" &&
           algorithm != "sha256" && algorithm != "sha384" && algorithm != "sha512";
#else
    (void)algorithm;
    return false;
#endif
}

TEST(HashingTest, KnownDigests) {
    struct Case {
        std::string algorithm, data, digest;
    };
    const Case cases[] = {
        {"xxh32", "", "02cc5d05"},
        {"xxh32", "abc", "32d153ff"},
        {"xxh64", "", "ef46db3751d8e999"},
        {"xxh64", "abc", "44bc2cf5ad770999"},
        {"xxh3_64", "", "2d06800538d394c2"},
        {"xxh3_64", "abc", "78af5f94892f3950"},
        {"xxh3_128", "abc", "06b05ab6733a618578af5f94892f3950"},
        {"xxh128", "", "99aa06d3014798d86001c324468d497f"},
        {"md5", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"SHA256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha3_256", "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
        {"sha512_256", "abc", "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
        {"blake2b", "abc",
         "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4"
         "533cc9518d38aa8dbf1925ab92386edd4009923"},
        {"shake_128", "", "7f9c2ba4e88f827d616045507605853e"},
        {"xxh64", sample_data(), "a4fec91abaac2d5d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.algorithm + " of " + std::to_string(c.data.size()) + " bytes");
        // Both conditions are needed: an algorithm that may be lacking is still tested where it is
        // available, and one that must be there fails the test if it is not.
        if (system_may_lack(c.algorithm) && !algorithms_available().contains(c.algorithm)) continue;
        EXPECT_EQ(hex(c.algorithm, c.data), c.digest);
        // Fed in pieces, with a digest taken in between, gives the same.
        auto h = new_(c.algorithm);
        // For \"abc\" the halves are \"a\" and \"bc\", as 3 / 2 is 1; for empty data both updates
        // add nothing.
        h->update(std::string_view(c.data).substr(0, c.data.size() / 2));
        (void)h->hexdigest();
        h->update(std::string_view(c.data).substr(c.data.size() / 2));
        EXPECT_EQ(h->hexdigest(), c.digest);
    }
    EXPECT_EQ(sha256("abc")->hexdigest(), hex("sha256", "abc"));
    EXPECT_EQ(md5()->hexdigest(), hex("md5", ""));
}

TEST(HashingTest, Settings) {
    // The expected text is computed by calling the xxHash library directly with the same seed. The
    // canonical form has a fixed byte order, so printing its 8 bytes in turn gives the same text
    // on every machine.
    EXPECT_EQ(new_("xxh64", "abc", {.seed = 1})->hexdigest(), [] {
        XXH64_canonical_t c;
        XXH64_canonicalFromHash(&c, XXH64("abc", 3, 1));
        char text[17];
        // Each call writes two hex digits and a NUL, and the next call overwrites that NUL; 16
        // digits and the last NUL fill the 17 characters.
        for (int i = 0; i < 8; ++i) std::snprintf(text + 2 * i, 3, "%02x", c.digest[i]);
        return std::string(text);
    }());
    EXPECT_NE(new_("xxh3_128", "abc", {.seed = 7})->hexdigest(), hex("xxh3_128", "abc"));
    // Not for security: same digest; the XXH family ignores the setting.
    EXPECT_EQ(new_("sha256", "abc", {.usedforsecurity = false})->hexdigest(), hex("sha256", "abc"));
    EXPECT_EQ(new_("xxh64", "abc", {.usedforsecurity = false})->hexdigest(), "44bc2cf5ad770999");

    struct Case {
        std::string algorithm;
        HashSettings settings;
        std::string message;
    };
    // Names of the XXH family are matched by exact case, unlike SHA256 above. The seed 0x100000000
    // is one more than 32 bits can hold, and sha256 takes no seed at all.
    const Case failures[] = {
        {"nope", {}, "unsupported hash type nope"},
        {"XXH64", {}, "unsupported hash type XXH64"},
        {"xxh32", {.seed = 0x100000000}, "seed 4294967296 is out of range for xxh32"},
        {"sha256", {.seed = 1}, "'seed' is an invalid setting for sha256"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.algorithm);
        try {
            new_(c.algorithm, "", c.settings);
            ADD_FAILURE() << "no failure";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
            // Checked in both directions: the setting that does not fit sha256 must be a
            // TypeError, and the other failures must not be one.
            EXPECT_EQ(c.algorithm == "sha256", dynamic_cast<const TypeError*>(&e) != nullptr);
        }
    }
}

TEST(HashingTest, AlgorithmsAvailable) {
    const auto& names = algorithms_available();
    for (const char* name :
         {"xxh32", "xxh64", "xxh3_64", "xxh3_128", "xxh128", "md5", "sha1", "sha224", "sha256",
          "sha384", "sha512", "sha3_256", "sha512_256", "blake2b", "blake2s", "shake_256"}) {
        if (system_may_lack(name)) continue;
        EXPECT_TRUE(names.contains(name)) << name;
    }
    // Usual names only, each of which makes a working hash object.
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(name.find('-') == std::string::npos || name == "md5-sha1");
        // Keeps out names that begin with a digit, as dotted object identifiers do.
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(name[0])));
        EXPECT_FALSE(new_(name, "x")->hexdigest().empty());
    }
}

/// A stream that hands out its data in blocks of at most `max_block` bytes
/// and records every read.
class RecordingStream final : public ByteStream {
  public:
    RecordingStream(std::string data, std::size_t max_block)
        : data_(std::move(data)), max_block_(max_block) {}

    std::size_t read_into(std::span<std::byte> buffer) override {
        // The smallest of the room offered, the block limit and the bytes left. Once the data is
        // used up this is 0, which tells the reader that the stream has ended.
        const std::size_t n = std::min({buffer.size(), max_block_, data_.size() - pos_});
        std::memcpy(buffer.data(), data_.data() + pos_, n);
        pos_ += n;
        reads.push_back({buffer.data(), buffer.size(), n});
        return n;
    }

    struct Read {
        // Kept only to compare addresses; the memory belongs to the reader and may be gone when
        // the test looks at the record.
        const std::byte* buffer;
        std::size_t capacity, given;
    };
    std::vector<Read> reads;

  private:
    std::string data_;
    std::size_t max_block_;
    std::size_t pos_ = 0;
};

TEST(HashingTest, StreamIsReadIntoOneReusedBuffer) {
    struct Case {
        std::size_t size, max_block;
        std::vector<std::size_t> given;
    };
    // The list ends with 0 in each case because only an empty read means the end. With 2500 bytes
    // in blocks of 1000, the short read of 500 must not stop the loop, so a fourth read follows.
    const Case cases[] = {
        {0, READ_BUFFER_SIZE, {0}},
        {131072, READ_BUFFER_SIZE, {131072, 0}},
        {131076, READ_BUFFER_SIZE, {131072, 4, 0}},
        {2500, 1000, {1000, 1000, 500, 0}},  // short reads are fed as they come
    };
    const std::string data = sample_data();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes in blocks of " + std::to_string(c.max_block));
        const std::string content = data.substr(0, c.size);
        RecordingStream stream(content, c.max_block);
        auto h = new_("xxh64");
        update_hash_with_stream(*h, stream);
        EXPECT_EQ(h->hexdigest(), hex("xxh64", content));
        std::vector<std::size_t> given;
        for (const auto& r : stream.reads) {
            given.push_back(r.given);
            // The whole buffer is offered on each read, even after a short one, and always at the
            // same address, so nothing is allocated per block.
            EXPECT_EQ(r.capacity, 131072u);
            EXPECT_EQ(r.buffer, stream.reads.front().buffer);
        }
        EXPECT_EQ(given, c.given);
    }
}

TEST(HashingTest, StandardStreamAndFile) {
    const std::string data = sample_data();
    std::istringstream in(data);
    auto h = new_("xxh64");
    update_hash_with_stream(*h, in);
    EXPECT_EQ(h->hexdigest(), "a4fec91abaac2d5d");

    TempDir dir;
    struct Case {
        std::string content, digest;
    };
    // The sizes lie around the read buffer: nothing, exactly 131072 bytes, and 4 bytes more.
    const Case cases[] = {
        {"", "ef46db3751d8e999"},
        {data.substr(0, 131072), "52cd6daab600f759"},
        {data, "a4fec91abaac2d5d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.size());
        // A fresh object for each file, since updates add up and would mix the contents of the
        // cases.
        auto file_hash = new_("xxh64");
        update_hash_with_file(*file_hash, dir.write("f.bin", c.content));
        EXPECT_EQ(file_hash->hexdigest(), c.digest);
    }
}

TEST(HashingTest, FileFailuresNameTheFile) {
    TempDir dir;
    struct Case {
        std::filesystem::path path;
        int error_number;
        std::string text;
    };
    const std::filesystem::path missing = dir.path() / "missing.bin";
    const Case cases[] = {
        {missing, ENOENT, "No such file or directory"},
        {dir.path(), EISDIR, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto h = new_("xxh64");
        try {
            update_hash_with_file(*h, c.path);
            ADD_FAILURE() << "no failure";
        } catch (const OSError& e) {
            EXPECT_EQ(e.error_number(), c.error_number);
            // The message joins number, text and quoted path; where ENOENT is 2, a missing file
            // gives \"[Errno 2] No such file or directory: '...'\".
            EXPECT_EQ(e.message(), "[Errno " + std::to_string(c.error_number) + "] " + c.text +
                                       ": '" + c.path.string() + "'");
        }
    }
}

}  // namespace
}  // namespace Core::hashing
