#include "zazodeverovev/impl/xz_stream.hpp"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "zazodeverovev/impl/archive_reader.hpp"
#include "zazodeverovev/impl/logging.hpp"

namespace zazodeverovev::impl {

namespace {

/// Compressed bytes read from the file at a time.
constexpr std::size_t INPUT_SIZE = 131072;
/// The most memory one thread may use: a dictionary beyond it (an xz file
/// may ask for up to 4 GiB) fails instead of being allocated. The same
/// limit as libarchive's own xz reader.
constexpr std::uint64_t MEMORY_STOP_LIMIT = std::uint64_t{1} << 30;
/// The most memory the xz index may take when the blocks are counted.
constexpr std::uint64_t INDEX_MEMORY_LIMIT = std::uint64_t{64} << 20;
/// Decoding ahead in a thread of its own: the bytes of one buffer, the
/// number of buffers, and the least that may be decoded ahead. Beyond that
/// least, the thread decodes ahead at most half as much as the reader has
/// taken, so that a reader that stops early (every wanted member out) has
/// had little decoded for nothing.
constexpr std::size_t AHEAD_BUFFER_SIZE = std::size_t{1} << 20;
constexpr std::size_t AHEAD_BUFFERS = 4;
constexpr std::uint64_t AHEAD_LEAST = 65536;

const Core::Logging::CallableMsgLoggerAdapter& log() {
    static const auto logger = get_logger("extract");
    return logger;
}

/// What liblzma's status means for the reader of the archive.
std::string describe(lzma_ret ret) {
    switch (ret) {
        case LZMA_FORMAT_ERROR:
            return "the file is not in the xz format";
        case LZMA_OPTIONS_ERROR:
            return "the xz data uses options that are not supported";
        case LZMA_DATA_ERROR:
            return "the xz data is corrupt";
        case LZMA_BUF_ERROR:
            return "the xz data is truncated";
        case LZMA_MEM_ERROR:
            return "out of memory decoding the xz data";
        case LZMA_MEMLIMIT_ERROR:
            return "the xz data needs more memory than allowed (" +
                   std::to_string(MEMORY_STOP_LIMIT >> 20) + " MiB)";
        case LZMA_UNSUPPORTED_CHECK:
            return "the xz data uses an unsupported checksum";
        default:
            return "xz decoding failed (liblzma status " + std::to_string(static_cast<int>(ret)) +
                   ")";
    }
}

/// The processors this process may run on.
unsigned processors() { return std::clamp(lzma_cputhreads(), 1u, 64u); }

}  // namespace

struct XzStream::State {
    std::filesystem::path file;
    std::ifstream in;
    lzma_stream stream = LZMA_STREAM_INIT;
    std::array<std::uint8_t, INPUT_SIZE> input{};
    bool input_ended = false;
    bool ended = false;
    lzma_ret failed = LZMA_OK;
    lzma_index* index = nullptr;
    std::uint64_t blocks = 0;
    unsigned threads = 1;

    // Reading only some ranges: the ranges, the one being read, the next
    // decoded byte wanted, and the block being decoded with the offset of
    // the next byte it gives and of its end.
    bool partial = false;
    std::vector<Range> ranges;
    std::size_t range = 0;
    std::uint64_t wanted = 0;
    bool in_block = false;
    std::uint64_t at = 0;
    std::uint64_t block_end = 0;

    // Reading ranges in parallel: the blocks that hold them, given to the
    // threaded decoder as one xz stream of their own (made of `pieces`), and
    // the block whose decoded bytes come next with how many it gave.
    struct Piece {
        std::uint64_t offset = 0;  // in the file, when `bytes` is empty
        std::uint64_t size = 0;
        std::vector<std::uint8_t> bytes;  // made here: stream header, index, footer
    };
    struct Selected {
        std::uint64_t begin = 0;  // of its decoded bytes in the whole stream
        std::uint64_t size = 0;
    };
    bool selected_only = false;
    std::vector<Piece> pieces;
    std::size_t piece = 0;
    std::uint64_t piece_done = 0;
    std::vector<Selected> selected;
    std::size_t current = 0;
    std::uint64_t current_done = 0;

    ~State() {
        lzma_end(&stream);
        if (index) lzma_index_end(index, nullptr);
    }

    void open(const std::filesystem::path& name) {
        file = name;
        errno = 0;
        in.open(name, std::ios::binary);
        if (!in)
            throw Core::OSError::from_errno(errno ? errno : ENOENT,
                                            Core::Platform::path_text(name));
        in.seekg(0, std::ios::end);
        const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
        blocks = count_blocks(size);
    }

    /// Decodes into `out` until it is full or the stream or block ends;
    /// gives the bytes decoded and whether the end came.
    /// A failure that comes after some decoded bytes is raised by the next
    /// call, so that the bytes before it are used.
    std::pair<std::size_t, bool> decode(std::uint8_t* out, std::size_t size) {
        if (failed != LZMA_OK) throw ArchiveError(describe(failed));
        stream.next_out = out;
        stream.avail_out = size;
        bool end = false;
        while (stream.avail_out > 0) {
            refill();
            const lzma_action action = input_ended && stream.avail_in == 0 ? LZMA_FINISH : LZMA_RUN;
            const lzma_ret ret = lzma_code(&stream, action);
            if (ret == LZMA_STREAM_END) {
                end = true;
                break;
            }
            if (ret != LZMA_OK) {
                failed = ret;
                if (stream.avail_out == size) throw ArchiveError(describe(ret));
                break;
            }
        }
        return {size - stream.avail_out, end};
    }

    /// Starts decoding the block that holds the decoded byte `offset`.
    void start_block(std::uint64_t offset) {
        lzma_index_iter iter;
        lzma_index_iter_init(&iter, index);
        if (lzma_index_iter_locate(&iter, offset)) {
            throw ArchiveError("the xz index holds no block at offset " + std::to_string(offset));
        }
        in_block = false;
        in.clear();
        in.seekg(static_cast<std::streamoff>(iter.block.compressed_file_offset));
        stream.avail_in = 0;
        input_ended = false;
        std::array<std::uint8_t, LZMA_BLOCK_HEADER_SIZE_MAX> header{};
        in.read(reinterpret_cast<char*>(header.data()), 1);
        if (in.gcount() != 1 || header[0] == 0) throw ArchiveError(describe(LZMA_DATA_ERROR));
        lzma_filter filters[LZMA_FILTERS_MAX + 1];
        lzma_block block{};
        block.version = 1;
        block.check = iter.stream.flags->check;
        block.filters = filters;
        block.header_size = lzma_block_header_size_decode(header[0]);
        in.read(reinterpret_cast<char*>(header.data() + 1), block.header_size - 1);
        if (in.gcount() != static_cast<std::streamsize>(block.header_size - 1)) {
            throw ArchiveError(describe(LZMA_BUF_ERROR));
        }
        if (lzma_block_header_decode(&block, nullptr, header.data()) != LZMA_OK) {
            throw ArchiveError(describe(LZMA_DATA_ERROR));
        }
        lzma_ret ret = lzma_block_compressed_size(&block, iter.block.unpadded_size);
        if (ret == LZMA_OK && lzma_raw_decoder_memusage(filters) > MEMORY_STOP_LIMIT)
            ret = LZMA_MEMLIMIT_ERROR;
        if (ret == LZMA_OK) ret = lzma_block_decoder(&stream, &block);
        lzma_filters_free(filters, nullptr);
        if (ret != LZMA_OK)
            throw ArchiveError(describe(ret == LZMA_PROG_ERROR ? LZMA_DATA_ERROR : ret));
        in_block = true;
        at = iter.block.uncompressed_file_offset;
        block_end = at + iter.block.uncompressed_size;
    }

    /// Where decoding stands: the offset in the whole decoded stream of the
    /// next byte the decoder gives, and how many bytes are left of its block.
    struct Position {
        std::uint64_t at = 0;
        std::uint64_t left = 0;
    };

    /// The next bytes of the ranges: `locate` gives where decoding stands
    /// for the next wanted byte (starting its block where it can), `moved`
    /// takes the bytes decoded and whether the stream ended, and says
    /// whether reading is over. Bytes before a wanted one are decoded and
    /// dropped.
    template <class Locate, class Moved>
    std::size_t read_wanted(std::span<std::byte> buffer, Locate&& locate, Moved&& moved) {
        std::size_t done = 0;
        std::array<std::uint8_t, 65536> skipped;
        while (done < buffer.size() && range < ranges.size()) {
            if (wanted >= ranges[range].end) {
                if (++range < ranges.size()) wanted = ranges[range].begin;
                continue;
            }
            const Position p = locate();
            const bool skipping = p.at < wanted;
            const std::uint64_t limit =
                skipping ? std::min<std::uint64_t>(wanted - p.at, skipped.size())
                         : std::min<std::uint64_t>(buffer.size() - done, ranges[range].end - p.at);
            std::uint8_t* out =
                skipping ? skipped.data() : reinterpret_cast<std::uint8_t*>(buffer.data()) + done;
            const auto [n, end] = decode(out, static_cast<std::size_t>(std::min(limit, p.left)));
            if (!skipping) {
                done += n;
                wanted = p.at + n;
            }
            if (moved(n, end)) break;
        }
        return done;
    }

    /// The next bytes of the ranges, each block decoded from its start up
    /// to the last wanted byte in it.
    std::size_t read_ranges(std::span<std::byte> buffer) {
        return read_wanted(
            buffer,
            [&] {
                if (!in_block || wanted < at || wanted >= block_end) start_block(wanted);
                return Position{at, block_end - at};
            },
            [&](std::size_t n, bool end) {
                at += n;
                if (end) {
                    // The block is over: it must have given what the index says.
                    if (at != block_end) throw ArchiveError(describe(LZMA_DATA_ERROR));
                    in_block = false;
                }
                return false;
            });
    }

    /// Refills the decoder's input when it has used it up.
    void refill() {
        if (stream.avail_in > 0 || input_ended) return;
        if (selected_only) return refill_from_pieces();
        in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
        if (in.bad())
            throw Core::OSError::from_errno(errno ? errno : EIO, Core::Platform::path_text(file));
        stream.next_in = input.data();
        stream.avail_in = static_cast<std::size_t>(in.gcount());
        if (stream.avail_in < input.size()) input_ended = true;
    }

    /// Refills the decoder's input with the next bytes of the pieces.
    void refill_from_pieces() {
        std::size_t filled = 0;
        while (filled < input.size() && piece < pieces.size()) {
            const Piece& p = pieces[piece];
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(input.size() - filled, p.size - piece_done));
            if (!p.bytes.empty()) {
                std::memcpy(input.data() + filled, p.bytes.data() + piece_done, n);
            } else {
                // Within a block the reads follow each other: seek at its start only.
                if (piece_done == 0) {
                    in.clear();
                    in.seekg(static_cast<std::streamoff>(p.offset));
                }
                in.read(reinterpret_cast<char*>(input.data() + filled),
                        static_cast<std::streamsize>(n));
                if (in.bad())
                    throw Core::OSError::from_errno(errno ? errno : EIO,
                                                    Core::Platform::path_text(file));
                if (in.gcount() != static_cast<std::streamsize>(n))
                    throw ArchiveError(describe(LZMA_BUF_ERROR));
            }
            filled += n;
            piece_done += n;
            if (piece_done == p.size) {
                ++piece;
                piece_done = 0;
            }
        }
        stream.next_in = input.data();
        stream.avail_in = filled;
        if (piece == pieces.size()) input_ended = true;
    }

    /// Plans reading the ranges from only the blocks that hold them, decoded
    /// by the threaded decoder: gives the bytes those blocks decode to, or 0
    /// when the file does not allow it (several xz streams).
    std::uint64_t plan_selected_blocks() {
        if (lzma_index_stream_count(index) != 1) return 0;
        lzma_index_iter iter;
        std::vector<lzma_index_iter> blocks;
        for (const Range& r : ranges) {
            if (r.begin == r.end) continue;
            lzma_index_iter_init(&iter, index);
            if (lzma_index_iter_locate(&iter, r.begin)) return 0;
            for (;;) {
                if (blocks.empty() ||
                    blocks.back().block.number_in_file < iter.block.number_in_file) {
                    blocks.push_back(iter);
                }
                if (iter.block.uncompressed_file_offset + iter.block.uncompressed_size >= r.end)
                    break;
                if (lzma_index_iter_next(&iter, LZMA_INDEX_ITER_NONEMPTY_BLOCK)) return 0;
            }
        }
        if (blocks.size() < 2 || blocks.front().stream.flags == nullptr) return 0;
        lzma_stream_flags flags = *blocks.front().stream.flags;
        flags.version = 0;
        // The stream of the selected blocks: a header, the blocks as they
        // are in the file, then an index of them and a footer.
        std::vector<std::uint8_t> header(LZMA_STREAM_HEADER_SIZE);
        if (lzma_stream_header_encode(&flags, header.data()) != LZMA_OK) return 0;
        lzma_index* own = lzma_index_init(nullptr);
        if (own == nullptr) throw std::bad_alloc();
        std::uint64_t total = 0;
        bool ok = true;
        for (const lzma_index_iter& b : blocks) {
            ok = ok && lzma_index_append(own, nullptr, b.block.unpadded_size,
                                         b.block.uncompressed_size) == LZMA_OK;
            total += b.block.uncompressed_size;
        }
        const std::size_t index_size = static_cast<std::size_t>(lzma_index_size(own));
        std::vector<std::uint8_t> tail(index_size + LZMA_STREAM_HEADER_SIZE);
        std::size_t position = 0;
        ok = ok && lzma_index_buffer_encode(own, tail.data(), &position, index_size) == LZMA_OK;
        lzma_index_end(own, nullptr);
        flags.backward_size = index_size;
        ok = ok && lzma_stream_footer_encode(&flags, tail.data() + index_size) == LZMA_OK;
        if (!ok) return 0;
        pieces.push_back({0, header.size(), std::move(header)});
        for (const lzma_index_iter& b : blocks) {
            pieces.push_back({b.block.compressed_file_offset, b.block.total_size, {}});
            selected.push_back({b.block.uncompressed_file_offset, b.block.uncompressed_size});
        }
        pieces.push_back({0, tail.size(), std::move(tail)});
        return total;
    }

    /// The next bytes of the ranges, from the stream of the selected
    /// blocks, which are decoded whole.
    std::size_t read_selected(std::span<std::byte> buffer) {
        return read_wanted(
            buffer,
            [&] {
                if (current >= selected.size() || wanted < selected[current].begin)
                    throw ArchiveError("the xz index holds no block at offset " +
                                       std::to_string(wanted));
                const Selected& block = selected[current];
                return Position{block.begin + current_done, block.size - current_done};
            },
            [&](std::size_t n, bool end) {
                current_done += n;
                if (current_done == selected[current].size) {
                    ++current;
                    current_done = 0;
                }
                // The stream may end only after its last block.
                if (end && current < selected.size()) throw ArchiveError(describe(LZMA_DATA_ERROR));
                return end;
            });
    }

    /// The number of blocks in the file's index; 0 when it cannot be read
    /// (a truncated or damaged file, which the decoding then reports).
    std::uint64_t count_blocks(std::uint64_t file_size) {
        lzma_stream probe = LZMA_STREAM_INIT;
        if (lzma_file_info_decoder(&probe, &index, INDEX_MEMORY_LIMIT, file_size) != LZMA_OK)
            return 0;
        std::array<std::uint8_t, 8192> buffer{};
        std::uint64_t count = 0;
        in.seekg(0);
        for (;;) {
            if (probe.avail_in == 0) {
                in.read(reinterpret_cast<char*>(buffer.data()),
                        static_cast<std::streamsize>(buffer.size()));
                probe.next_in = buffer.data();
                probe.avail_in = static_cast<std::size_t>(in.gcount());
                if (probe.avail_in == 0) break;
            }
            const lzma_ret ret = lzma_code(&probe, LZMA_RUN);
            if (ret == LZMA_SEEK_NEEDED) {
                in.clear();
                in.seekg(static_cast<std::streamoff>(probe.seek_pos));
                probe.avail_in = 0;
                continue;
            }
            if (ret == LZMA_STREAM_END) {
                count = lzma_index_block_count(index);
                break;
            }
            if (ret != LZMA_OK) break;
        }
        if (count == 0 && index) {
            lzma_index_end(index, nullptr);
            index = nullptr;
        }
        lzma_end(&probe);
        in.clear();
        in.seekg(0);
        return count;
    }
};

/// Decodes a stream in a thread of its own, a few buffers ahead of the
/// reader, so that decoding one xz block runs beside whatever the reader
/// does with the bytes (writing and hashing files) instead of in turn.
class XzStream::ReadAhead {
  public:
    /// Starts the thread; `decode` fills a buffer and gives the bytes it
    /// decoded and whether the stream ended.
    using Decode = std::function<std::pair<std::size_t, bool>(std::uint8_t*, std::size_t)>;
    explicit ReadAhead(Decode decode) : decode_(std::move(decode)) {
        for (auto& b : buffers_)
            b.data = std::make_unique_for_overwrite<std::uint8_t[]>(AHEAD_BUFFER_SIZE);
        thread_ = std::thread([this] { run(); });
    }
    /// Stops the thread (within one buffer's decoding) and waits for it.
    ~ReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    /// Copies the next decoded bytes into `out`: fewer than asked only at
    /// the end (0 after it). A failure of the decoder is raised once the
    /// bytes decoded before it are taken.
    std::size_t read(std::span<std::byte> out) {
        std::size_t done = 0;
        while (done < out.size()) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return filled_ > 0 || ended_; });
            if (filled_ == 0) {
                if (error_ && done == 0) std::rethrow_exception(error_);
                break;
            }
            Buffer& b = buffers_[head_];
            lock.unlock();
            // The decoding thread leaves a filled buffer alone until it is
            // given back.
            const std::size_t n = std::min(out.size() - done, b.size - taken_);
            std::memcpy(out.data() + done, b.data.get() + taken_, n);
            done += n;
            taken_ += n;
            if (taken_ == b.size) {
                taken_ = 0;
                lock.lock();
                head_ = (head_ + 1) % AHEAD_BUFFERS;
                --filled_;
                consumed_ += b.size;
                lock.unlock();
                changed_.notify_all();
            }
        }
        return done;
    }

  private:
    struct Buffer {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t size = 0;
    };

    void run() {
        std::size_t next = 0;
        for (;;) {
            std::size_t size = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    const std::uint64_t limit = std::clamp<std::uint64_t>(
                        consumed_ / 2, AHEAD_LEAST, AHEAD_BUFFER_SIZE * AHEAD_BUFFERS);
                    const std::uint64_t ahead = produced_ - consumed_;
                    size = static_cast<std::size_t>(
                        std::min<std::uint64_t>(AHEAD_BUFFER_SIZE, limit - std::min(limit, ahead)));
                    return stop_ || (filled_ < AHEAD_BUFFERS && size > 0);
                });
                if (stop_) return;
            }
            Buffer& b = buffers_[next];
            b.size = 0;
            bool end = false;
            std::exception_ptr error;
            try {
                while (b.size < size && !end) {
                    const auto [n, ended] = decode_(b.data.get() + b.size, size - b.size);
                    b.size += n;
                    end = ended;
                }
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex_);
                if (b.size > 0) ++filled_;
                produced_ += b.size;
                error_ = error;
                ended_ = end || error;
            }
            changed_.notify_all();
            if (end || error) return;
            next = (next + 1) % AHEAD_BUFFERS;
        }
    }

    Decode decode_;
    std::array<Buffer, AHEAD_BUFFERS> buffers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_: the buffers filled and not yet taken back, from
    // head_ on; the bytes decoded into buffers and those taken back; whether
    // the thread is done, and with what failure.
    std::size_t head_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t produced_ = 0;
    std::uint64_t consumed_ = 0;
    bool ended_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    // The reader's own: the bytes of the head buffer already taken.
    std::size_t taken_ = 0;
    std::thread thread_;
};

XzStream::XzStream(const std::filesystem::path& file, Settings settings)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.open(file);

    const unsigned threads = settings.threads ? settings.threads : processors();
    std::string single;
    if (s.blocks == 1) {
        single = "the archive is one xz block";
    } else if (threads < 2) {
        single = "one processor";
    } else if (s.blocks == 0) {
        single = "the archive's xz index cannot be read";
    }
    const std::uint32_t flags = LZMA_CONCATENATED;
    lzma_ret ret;
    if (single.empty()) {
        lzma_mt mt{};
        mt.flags = flags;
        mt.threads = static_cast<std::uint32_t>(std::min<std::uint64_t>(threads, s.blocks));
        mt.timeout = 0;
        mt.memlimit_threading = settings.thread_memory_limit;
        mt.memlimit_stop = MEMORY_STOP_LIMIT;
        ret = lzma_stream_decoder_mt(&s.stream, &mt);
        s.threads = mt.threads;
        log().debug("Decoding %s in up to %d threads (%d xz blocks)",
                    Core::Platform::path_text(file), static_cast<int>(s.threads),
                    static_cast<std::int64_t>(s.blocks));
    } else {
        ret = lzma_stream_decoder(&s.stream, MEMORY_STOP_LIMIT, flags);
        log().debug("Decoding %s in one thread: %s", Core::Platform::path_text(file), single);
    }
    if (ret != LZMA_OK) throw ArchiveError("Cannot start the xz decoder: " + describe(ret));
    // One decoding thread beside the reader when there is a processor for
    // it (the threaded decoder has its own).
    if (!single.empty() && threads >= 2) {
        ahead_ = std::make_unique<ReadAhead>(
            [&s](std::uint8_t* out, std::size_t size) { return s.decode(out, size); });
    }
}

XzStream::XzStream(const std::filesystem::path& file, std::vector<Range> ranges,
                   std::uint64_t max_decoded, Settings settings)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.open(file);
    if (!s.index) throw ArchiveError("the archive's xz index cannot be read");
    const std::uint64_t size = lzma_index_uncompressed_size(s.index);
    std::uint64_t last = 0, wanted = 0;
    for (const Range& r : ranges) {
        if (r.begin < last || r.end < r.begin || r.end > size) {
            throw ArchiveError("the parts to decode do not lie in order within the xz data");
        }
        last = r.end;
        wanted += r.end - r.begin;
    }
    // What decoding takes: a range that starts beyond the one before,
    // within the same block, goes on decoding; any other starts at its
    // block.
    std::uint64_t work = 0, decoded_to = 0, block_end = 0;
    for (const Range& r : ranges) {
        lzma_index_iter iter;
        lzma_index_iter_init(&iter, s.index);
        if (lzma_index_iter_locate(&iter, r.begin)) continue;
        const std::uint64_t start = iter.block.uncompressed_file_offset;
        const bool goes_on = decoded_to > start && decoded_to <= r.begin && r.begin < block_end;
        work += r.end - (goes_on ? decoded_to : start);
        decoded_to = r.end;
        block_end = start + iter.block.uncompressed_size;
    }
    s.partial = true;
    s.ranges = std::move(ranges);
    if (!s.ranges.empty()) s.wanted = s.ranges.front().begin;
    // Several threads decode the blocks that hold the ranges whole, one
    // thread decodes each block only up to the end of its last range: take
    // whichever ends first, counting the bytes each thread decodes.
    const unsigned threads = settings.threads ? settings.threads : processors();
    if (threads >= 2) {
        const std::uint64_t whole_blocks = s.plan_selected_blocks();
        const std::uint64_t parallel =
            static_cast<std::uint64_t>(std::min<std::uint64_t>(threads, s.selected.size()));
        if (whole_blocks > 0 && whole_blocks / parallel < work) {
            lzma_mt mt{};
            mt.threads = static_cast<std::uint32_t>(parallel);
            mt.timeout = 0;
            mt.memlimit_threading = settings.thread_memory_limit;
            mt.memlimit_stop = MEMORY_STOP_LIMIT;
            if (lzma_stream_decoder_mt(&s.stream, &mt) == LZMA_OK) {
                s.selected_only = true;
                s.threads = mt.threads;
                work = whole_blocks / parallel;
            }
        }
        if (!s.selected_only) {
            s.pieces.clear();
            s.selected.clear();
        }
    }
    if (work > max_decoded) {
        throw ArchiveError("decoding the wanted parts takes " + std::to_string(work) + " of " +
                           std::to_string(size) + " bytes");
    }
    if (s.selected_only) {
        log().debug(
            "Decoding %d parts of %s (%d of %d bytes) from %d of its xz blocks in up to "
            "%d threads",
            static_cast<std::int64_t>(s.ranges.size()), Core::Platform::path_text(file),
            static_cast<std::int64_t>(wanted), static_cast<std::int64_t>(size),
            static_cast<std::int64_t>(s.selected.size()), static_cast<int>(s.threads));
    } else {
        log().debug("Decoding %d parts of %s (%d of %d bytes, %d decoded) from their xz blocks",
                    static_cast<std::int64_t>(s.ranges.size()), Core::Platform::path_text(file),
                    static_cast<std::int64_t>(wanted), static_cast<std::int64_t>(size),
                    static_cast<std::int64_t>(work));
    }
}

XzStream::~XzStream() = default;

std::size_t XzStream::read(std::span<std::byte> buffer) {
    State& s = *state_;
    if (s.partial) return s.selected_only ? s.read_selected(buffer) : s.read_ranges(buffer);
    if (ahead_) return ahead_->read(buffer);
    if (s.ended || buffer.empty()) return 0;
    const auto [n, end] = s.decode(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size());
    if (end) s.ended = true;
    return n;
}

std::uint64_t XzStream::decoded_size() const noexcept {
    return state_->index ? lzma_index_uncompressed_size(state_->index) : 0;
}

std::uint64_t XzStream::blocks() const noexcept { return state_->blocks; }

unsigned XzStream::threads() const noexcept { return state_->threads; }

}  // namespace zazodeverovev::impl
