#pragma once
/// `XzStream`: the decoded bytes of an xz file, read in order; the blocks of
/// a file written in several blocks are decoded by several threads.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace zazodeverovev::impl {

class XzStream {
  public:
    struct Settings {
        /// Threads that decode blocks; 0 gives one per processor.
        unsigned threads = 0;
        /// Memory that the threads may use together; beyond it the decoder
        /// falls back to fewer threads, down to one.
        std::uint64_t thread_memory_limit = std::uint64_t{128} << 20;
    };

    /// Opens the file and looks up its blocks in the xz index at its end
    /// (an archive without a readable index is decoded in one thread).
    /// Fails with OSError when the file cannot be opened.
    explicit XzStream(const std::filesystem::path& file, Settings settings);
    explicit XzStream(const std::filesystem::path& file) : XzStream(file, Settings{}) {}

    /// A part of the decoded stream: bytes `begin` to `end` (excluded).
    struct Range {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
    };
    /// Opens the file to read only `ranges` of its decoded bytes (ascending,
    /// not overlapping), one after the other. Each xz block that holds
    /// wanted bytes, found with the xz index, is decoded from its start up
    /// to its last wanted byte; with `settings.threads` of two or more the
    /// blocks are shared out between that many threads (fewer when the
    /// decoders would take more than `settings.thread_memory_limit`), each
    /// decoding a few buffers ahead of the reader. Fails with OSError when
    /// the file cannot be opened and with ArchiveError when its index cannot
    /// be read, does not hold the ranges, or when decoding them would take
    /// more than `max_decoded` bytes in one thread (counted from the start
    /// of each block).
    XzStream(const std::filesystem::path& file, std::vector<Range> ranges,
             std::uint64_t max_decoded, Settings settings);
    XzStream(const std::filesystem::path& file, std::vector<Range> ranges,
             std::uint64_t max_decoded)
        : XzStream(file, std::move(ranges), max_decoded, Settings{}) {}
    ~XzStream();
    XzStream(const XzStream&) = delete;
    XzStream& operator=(const XzStream&) = delete;

    /// Decodes the next bytes into `buffer` and gives their number: fewer
    /// than asked only at the end, 0 after it. Fails with ArchiveError for
    /// data that is no xz, damaged or truncated, and with OSError when the
    /// file cannot be read.
    std::size_t read(std::span<std::byte> buffer);

    /// The number of bytes that decoding the whole file gives (from the
    /// index; 0 when it cannot be read).
    std::uint64_t decoded_size() const noexcept;
    /// The number of blocks the index lists, 0 when it cannot be read.
    std::uint64_t blocks() const noexcept;
    /// The number of threads decoding blocks in parallel (1 when one
    /// thread decodes the whole stream: the caller's, or with a second
    /// processor, one of its own that decodes ahead of the caller).
    unsigned threads() const noexcept;

  private:
    struct State;
    class ReadAhead;
    std::unique_ptr<State> state_;
    // Declared after the state it decodes from, so that it stops first.
    std::unique_ptr<ReadAhead> ahead_;
};

}  // namespace zazodeverovev::impl
