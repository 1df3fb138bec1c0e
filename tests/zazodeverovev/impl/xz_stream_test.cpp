/*
 * Decodes xz files made of many blocks, in one thread and in two, and expects the same bytes
 * either way, for the whole data or for chosen ranges. The tests build their files with
 * xz_in_blocks(), drain an XzStream through read() and compare the result with the source data.
 * Which way of decoding the stream chose is seen from threads() and from the DEBUG line it writes
 * during construction. Damage must surface as an ArchiveError from read(), and only where the
 * damaged block is needed.
 */
#include "zazodeverovev/impl/xz_stream.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/Logging/Logging.hpp"
#include "Core/Logging/capture_handler.hpp"
#include "Core/error.hpp"
#include "zazodeverovev/archive_builder.hpp"
#include "zazodeverovev/impl/archive_reader.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

/// Bytes that compress somewhat, as program files do.
std::string sample_bytes(std::size_t size) {
    // The seed is fixed, so two calls with the same size give equal bytes.
    std::mt19937 random(7);
    std::string data(size, '\0');
    // Each byte is a random 0 to 15 plus the number of its 4096-byte page modulo 64, so at most
    // 78. The page part starts over every 64 * 4096 bytes = 256 KiB, the block size of these
    // tests, so only the random part tells one block from the next.
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(random() % 16 + (i / 4096) % 64);
    return data;
}

/// Everything `xz` gives, read in pieces of `piece` bytes.
std::string read_all(XzStream& xz, std::size_t piece) {
    std::string out, buffer(piece, '\0');
    for (;;) {
        const std::size_t n = xz.read(std::as_writable_bytes(std::span(buffer)));
        out.append(buffer.data(), n);
        // A short read counts as the end, so read() has to fill the buffer while data remains,
        // across block boundaries too. For 3,000,000 bytes in pieces of 100,003, 29 full reads are
        // followed by one of 99,913.
        if (n < piece) break;
    }
    // The end must be stable: a further read gives 0 again and does not fail.
    EXPECT_EQ(xz.read(std::as_writable_bytes(std::span(buffer))), 0u);
    return out;
}

/// Records the DEBUG lines of "veruvizaver.extract" while it lives.
class CaptureExtractLog {
  public:
    CaptureExtractLog()
        : log_(Core::Logging::get_logger("veruvizaver.extract")), level_(log_.level()) {
        // Other code gets the same logger by its name, so the old level is kept in level_ and put
        // back by the destructor.
        log_.setLevel(Core::Logging::DEBUG);
        log_.addHandler(handler_);
    }
    ~CaptureExtractLog() {
        log_.removeHandler(handler_);
        log_.setLevel(level_);
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& r : handler_->records) out.push_back(r.message);
        return out;
    }

  private:
    std::shared_ptr<Core::Logging::testing::CaptureHandler> handler_ =
        std::make_shared<Core::Logging::testing::CaptureHandler>();
    // Must stay declared before level_, which is initialised through it: members are initialised
    // in the order of their declaration.
    Core::Logging::Logger& log_;
    int level_;
};

TEST(XzStream, DecodesBlocksInParallelAndInOneThread) {
    TempDir dir;
    const std::string data = sample_bytes(3'000'000);
    // 3,000,000 bytes fill 11 blocks of 262,144 and leave 116,416 for a twelfth, hence the 12 in
    // the cases. In the next file a block size of 0 puts everything into one block.
    const fs::path blocks = dir.write("blocks.xz", test_support::xz_in_blocks(data, 256 * 1024));
    const fs::path one = dir.write("one.xz", test_support::xz_in_blocks(data, 0));
    const struct Case {
        const char* what;
        fs::path file;
        XzStream::Settings settings;
        std::uint64_t blocks;
        // Stays 2 in the case with a memory limit of 1: here the fallback shows neither in
        // threads() nor in the logged line, so only the decoded bytes are checked for it.
        unsigned threads;
        std::string logged;
    } cases[] = {
        {"two threads",
         blocks,
         {.threads = 2},
         12,
         2,
         "Decoding " + blocks.string() + " in up to 2 threads (12 xz blocks)"},
        {"memory for one block only: falls back",
         blocks,
         {.threads = 2, .thread_memory_limit = 1},
         12,
         2,
         "Decoding " + blocks.string() + " in up to 2 threads (12 xz blocks)"},
        {"one processor",
         blocks,
         {.threads = 1},
         12,
         1,
         "Decoding " + blocks.string() + " in one thread: one processor"},
        {"one block",
         one,
         {.threads = 2},
         1,
         1,
         "Decoding " + one.string() + " in one thread: the archive is one xz block"},
    };
    for (const Case& c : cases) {
        // Pieces that cut across the blocks, and small ones that end where
        // the threads take over from the first decoder.
        for (const std::size_t piece : {100'003, 4'096}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            // Has to exist before the stream, which logs its line while it is constructed.
            CaptureExtractLog log;
            XzStream xz(c.file, c.settings);
            EXPECT_EQ(xz.blocks(), c.blocks);
            EXPECT_EQ(xz.threads(), c.threads);
            EXPECT_EQ(log.messages(), std::vector<std::string>{c.logged});
            EXPECT_EQ(read_all(xz, piece), data);
        }
    }
}

TEST(XzStream, DamageFailsAfterTheGoodBlocks) {
    TempDir dir;
    const std::string data = sample_bytes(2'000'000);
    const std::size_t block = 256 * 1024;
    const std::string good = test_support::xz_in_blocks(data, block);
    std::string corrupted = good;
    // XOR with a nonzero value is sure to change each of the 64 bytes. Three quarters into the
    // file leaves several whole blocks ahead of the damage.
    for (std::size_t i = good.size() * 3 / 4; i < good.size() * 3 / 4 + 64; ++i)
        corrupted[i] ^= 0x5a;
    const struct Case {
        const char* what;
        std::string content;
        std::string message;
    } cases[] = {
        {"corrupted", corrupted, "the xz data is corrupt"},
        {"truncated", good.substr(0, good.size() / 2), "the xz data is truncated"},
        {"no xz", "just text, longer than the header of an xz file",
         "the file is not in the xz format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stands outside the try block: even for content that is no xz at all, the constructor
        // must succeed and the failure come from read().
        XzStream xz(dir.write("a.xz", c.content), XzStream::Settings{.threads = 2});
        std::string out, buffer(65536, '\0');
        try {
            for (;;) {
                const std::size_t n = xz.read(std::as_writable_bytes(std::span(buffer)));
                out.append(buffer.data(), n);
                if (n == 0) break;
            }
            ADD_FAILURE() << "no failure";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The blocks before the damage come out whole (a damaged block's
        // bytes may come out before its checksum fails: the files' own
        // digests catch them).
        const std::size_t whole = out.size() / block * block;
        // Comparing inside EXPECT_TRUE keeps megabytes of binary data out of the message when the
        // test fails.
        EXPECT_TRUE(out.substr(0, whole) == data.substr(0, whole))
            << out.size() << " bytes decoded";
        // The size tells the two damaged xz files from the short text, which has no block to give,
        // so `whole` must be 0 there.
        EXPECT_EQ(whole > 0, c.content.size() > 100);
    }
    // A file that cannot be opened fails in the constructor already, and as a system error, not as
    // an ArchiveError.
    EXPECT_THROW(XzStream(dir.path() / "missing.xz"), Core::OSError);
}

// Ranges of the decoded bytes, read in one thread (each from the start of
// its block) or with the blocks shared out between two threads: the same
// bytes either way, and only those.
TEST(XzStream, ReadsRangesFromTheirBlocksInOneThreadOrSeveral) {
    TempDir dir;
    const std::string data = sample_bytes(3'000'000);
    const std::size_t block = 256 * 1024;
    const fs::path file = dir.write("blocks.xz", test_support::xz_in_blocks(data, block));
    using Ranges = std::vector<XzStream::Range>;
    const struct Case {
        const char* what;
        Ranges ranges;
        unsigned parallel;  // threads when two are offered
    } cases[] = {
        {"inside one block", {{10, 1000}, {2000, 3000}}, 1},
        {"across a block boundary", {{block - 10, block + 10}}, 2},
        {"little of blocks apart", {{5, 7}, {3 * block + 1, 3 * block + 100}}, 2},
        {"the ends of blocks apart, the last byte included",
         {{block - 5, block - 3},
          {4 * block - 100, 4 * block - 1},
          {data.size() - 50, data.size()}},
         2},
        {"many blocks", {{100, 5 * block}, {8 * block + 7, 9 * block + 7}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected;
        // The end of a range is exclusive: {block - 10, block + 10} gives 20 bytes, ten from each
        // side of the boundary.
        for (const auto& r : c.ranges) expected += data.substr(r.begin, r.end - r.begin);
        for (unsigned threads : {1u, 2u}) {
            SCOPED_TRACE(threads);
            // The size of the whole data is a roomy work limit for these ranges; the next test
            // probes the exact limit.
            XzStream xz(file, c.ranges, data.size(), {.threads = threads});
            // Blocks are what the threads share out: both ranges of the first case lie in block 0,
            // so a second thread would have nothing to do.
            EXPECT_EQ(xz.threads(), threads == 1 ? 1u : c.parallel);
            EXPECT_TRUE(read_all(xz, 70'001) == expected);
        }
    }
}

// Each thread decodes its blocks only up to their last wanted byte: eight
// blocks with a little wanted at their starts cost the busiest of two
// threads four of those starts, which is what the work limit counts. With
// no memory for two decoders, one thread does it all.
TEST(XzStream, ThreadsDecodeEachBlockUpToItsLastWantedByte) {
    TempDir dir;
    const std::string data = sample_bytes(3'000'000);
    const std::size_t block = 256 * 1024;
    const fs::path file = dir.write("blocks.xz", test_support::xz_in_blocks(data, block));
    std::vector<XzStream::Range> ranges;
    std::string expected;
    for (std::uint64_t k = 0; k < 8; ++k) {
        // To give 10 bytes, a decoder has to go through the first 15 of the block. One thread thus
        // decodes 8 * 15 = 120 bytes, each of two threads 4 * 15 = 60, and 80 are wanted.
        ranges.push_back({k * block + 5, k * block + 15});
        expected += data.substr(k * block + 5, 10);
    }
    const std::string parts = "Decoding 8 parts of " + file.string() + " (80 of 3000000 bytes";
    const struct Case {
        const char* what;
        XzStream::Settings settings;
        unsigned threads;
        std::string logged;
        std::uint64_t work;
    } cases[] = {
        {"two threads",
         {.threads = 2},
         2,
         parts + ") from 8 of its xz blocks in 2 threads (60 decoded by the busiest)",
         60},
        {"memory for one decoder",
         {.threads = 2, .thread_memory_limit = 1},
         1,
         parts + ", 120 decoded) from their xz blocks",
         120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CaptureExtractLog log;
            XzStream xz(file, ranges, c.work, c.settings);
            EXPECT_EQ(xz.threads(), c.threads);
            EXPECT_EQ(log.messages(), std::vector<std::string>{c.logged});
            // Pieces of 7 bytes cut across the ranges of 10, so one read() has to join the end of
            // a range to the start of the next.
            EXPECT_TRUE(read_all(xz, 7) == expected);
        }
        // The limit is inclusive: 60 and 120 pass above, while 59 and 119 are refused by the
        // constructor, before anything is read.
        EXPECT_THROW(XzStream(file, ranges, c.work - 1, c.settings), ArchiveError);
    }
}

// Damage in a block that a range needs fails in several threads too; damage
// elsewhere is never read.
TEST(XzStream, DamagedBlockOfARangeFailsInSeveralThreads) {
    TempDir dir;
    const std::string data = sample_bytes(2'000'000);
    const std::size_t block = 256 * 1024;
    std::string content = test_support::xz_in_blocks(data, block);
    const std::size_t middle = content.size() / 2;
    for (std::size_t i = middle; i < middle + 64; ++i) content[i] ^= 0x5a;
    const fs::path file = dir.write("damaged.xz", content);
    // The second range takes blocks 3 and 4 in full, counted from 0. They surround the middle of
    // the eight blocks, so the damage is met without knowing the compressed sizes.
    const std::vector<XzStream::Range> around = {{0, 10}, {3 * block, 5 * block}};
    const std::vector<XzStream::Range> before = {{0, 10}, {block, block + 10}};
    XzStream xz(file, around, data.size(), {.threads = 2});
    // Ends the test if one thread was chosen, since the failure below would then say nothing about
    // several.
    ASSERT_EQ(xz.threads(), 2u);
    std::string buffer(65536, '\0');
    EXPECT_THROW(
        {
            while (xz.read(std::as_writable_bytes(std::span(buffer))) > 0) {
            }
        },
        ArchiveError);
    // Uses the same damaged file, but needs only blocks 0 and 1, which lie ahead of the damage.
    XzStream fine(file, before, data.size(), {.threads = 2});
    EXPECT_TRUE(read_all(fine, 4096) == data.substr(0, 10) + data.substr(block, 10));
}

}  // namespace
}  // namespace zazodeverovev::impl
