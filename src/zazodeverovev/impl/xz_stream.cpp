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
#include <optional>
#include <string>
#include <thread>
#include <tuple>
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
/// number of buffers, and the least that may be decoded ahead of a reader
/// of the whole stream. Beyond that least, the thread decodes ahead at most
/// half as much as the reader has taken, so that a reader that stops early
/// (every wanted member out) has had little decoded for nothing.
constexpr std::size_t AHEAD_BUFFER_SIZE = std::size_t{1} << 20;
constexpr std::size_t AHEAD_BUFFERS = 4;
constexpr std::uint64_t AHEAD_LEAST = 65536;
/// The first decoded bytes of a file read in several threads come from a
/// decoder in the reader's thread: liblzma's threaded decoder takes in the
/// first blocks whole before its first output, so an archive opened only to
/// read its first header (every file already in place) would decode
/// megabytes for it. The threads start when the reader goes beyond these.
constexpr std::uint64_t SINGLE_THREAD_LEAD = 65536;

const Core::Logging::CallableMsgLoggerAdapter& log() {
    static const auto logger = get_logger("extract");
    return logger;
}

/// What liblzma's status means for the reader of the archive.
std::string describe(lzma_ret ret, std::uint64_t memory_limit = MEMORY_STOP_LIMIT) {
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
                   std::to_string(memory_limit >> 20) + " MiB)";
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

/// Decodes a stream in a thread of its own, a few buffers ahead of the
/// reader, so that decoding one xz block runs beside whatever the reader
/// does with the bytes (writing and hashing files) instead of in turn.
class XzStream::ReadAhead {
  public:
    /// Starts the thread; `decode` fills a buffer and gives the bytes it
    /// decoded and whether the stream ended. The thread decodes at least
    /// `least` bytes ahead of the reader (up to its buffers), beyond that
    /// at most half as much as the reader has taken.
    using Decode = std::function<std::pair<std::size_t, bool>(std::uint8_t*, std::size_t)>;
    ReadAhead(Decode decode, std::uint64_t least) : decode_(std::move(decode)), least_(least) {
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
                        consumed_ / 2, least_, AHEAD_BUFFER_SIZE * AHEAD_BUFFERS);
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
    const std::uint64_t least_;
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
    // Reading the whole stream in several threads: the threaded decoder's
    // options while the first bytes come from a decoder in this thread
    // (SINGLE_THREAD_LEAD), and the bytes given so far.
    std::optional<lzma_mt> threaded;
    std::uint64_t delivered = 0;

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
    // The options of the block being decoded: its decoder uses them until
    // the block ends.
    lzma_block block{};

    // The most memory the decoder of one block may take.
    std::uint64_t memory_limit = MEMORY_STOP_LIMIT;

    // Reading ranges in parallel: workers, each the ranges of its own
    // blocks read in one thread, decoded ahead in a thread of its own. Each
    // block that holds wanted bytes is a job of one worker; the jobs, in the
    // order of the blocks, say from which worker the next bytes come.
    struct Job {
        std::size_t worker = 0;
        std::uint64_t bytes = 0;
    };
    std::vector<std::unique_ptr<State>> worker_states;
    // Declared after the states they decode from, so that they stop first.
    std::vector<std::unique_ptr<ReadAhead>> workers;
    std::vector<Job> jobs;
    std::size_t job = 0;
    std::uint64_t job_done = 0;

    ~State() {
        lzma_end(&stream);
        if (index) lzma_index_end(index, nullptr);
    }

    /// Opens the file and reads its index.
    void open(const std::filesystem::path& name) {
        open_file(name);
        in.seekg(0, std::ios::end);
        const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
        blocks = count_blocks(size);
    }

    /// Opens the file that `other` reads, with a copy of its index.
    void open_like(const State& other) {
        open_file(other.file);
        index = lzma_index_dup(other.index, nullptr);
        if (index == nullptr) throw std::bad_alloc();
        blocks = other.blocks;
    }

    void open_file(const std::filesystem::path& name) {
        file = name;
        errno = 0;
        in.open(name, std::ios::binary);
        if (!in)
            throw Core::OSError::from_errno(errno ? errno : ENOENT,
                                            Core::Platform::path_text(name));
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

    /// Goes over from the decoder in this thread to the threaded one, which
    /// decodes the stream again from its start up to the bytes given.
    void start_threaded() {
        lzma_end(&stream);
        stream = LZMA_STREAM_INIT;
        in.clear();
        in.seekg(0);
        input_ended = false;
        const lzma_ret ret = lzma_stream_decoder_mt(&stream, &*threaded);
        if (ret != LZMA_OK) throw ArchiveError("Cannot start the xz decoder: " + describe(ret));
        threaded.reset();
        std::array<std::uint8_t, 65536> skipped;
        for (std::uint64_t left = delivered; left > 0;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, skipped.size()));
            if (decode(skipped.data(), n).first != n) throw ArchiveError(describe(LZMA_DATA_ERROR));
            left -= n;
        }
    }

    /// The next bytes of the whole stream, the first ones decoded in this
    /// thread when threads are to decode the rest.
    std::size_t read_whole(std::span<std::byte> buffer) {
        auto* out = reinterpret_cast<std::uint8_t*>(buffer.data());
        std::size_t done = 0;
        while (done < buffer.size() && !ended) {
            if (threaded && delivered >= SINGLE_THREAD_LEAD) start_threaded();
            std::size_t size = buffer.size() - done;
            if (threaded)
                size = static_cast<std::size_t>(
                    std::min<std::uint64_t>(size, SINGLE_THREAD_LEAD - delivered));
            const auto [n, end] = decode(out + done, size);
            done += n;
            delivered += n;
            ended = end;
            // A failure after some bytes comes with the next call.
            if (n < size) break;
        }
        return done;
    }

    /// The block that holds the decoded byte `offset`.
    lzma_index_iter locate(std::uint64_t offset) const {
        lzma_index_iter iter;
        lzma_index_iter_init(&iter, index);
        if (lzma_index_iter_locate(&iter, offset)) {
            throw ArchiveError("the xz index holds no block at offset " + std::to_string(offset));
        }
        return iter;
    }

    /// Reads the header of the block `iter` into `options`, whose filters
    /// the caller frees, and leaves the file at the block's data.
    void read_block_header(const lzma_index_iter& iter, lzma_block& options, lzma_filter* filters) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(iter.block.compressed_file_offset));
        std::array<std::uint8_t, LZMA_BLOCK_HEADER_SIZE_MAX> header{};
        in.read(reinterpret_cast<char*>(header.data()), 1);
        if (in.gcount() != 1 || header[0] == 0) throw ArchiveError(describe(LZMA_DATA_ERROR));
        options = lzma_block{};
        options.version = 1;
        options.check = iter.stream.flags->check;
        options.filters = filters;
        options.header_size = lzma_block_header_size_decode(header[0]);
        in.read(reinterpret_cast<char*>(header.data() + 1), options.header_size - 1);
        if (in.gcount() != static_cast<std::streamsize>(options.header_size - 1)) {
            throw ArchiveError(describe(LZMA_BUF_ERROR));
        }
        if (lzma_block_header_decode(&options, nullptr, header.data()) != LZMA_OK) {
            throw ArchiveError(describe(LZMA_DATA_ERROR));
        }
    }

    /// Starts decoding the block that holds the decoded byte `offset`.
    void start_block(std::uint64_t offset) {
        const lzma_index_iter iter = locate(offset);
        in_block = false;
        stream.avail_in = 0;
        input_ended = false;
        lzma_filter filters[LZMA_FILTERS_MAX + 1];
        read_block_header(iter, block, filters);
        lzma_ret ret = lzma_block_compressed_size(&block, iter.block.unpadded_size);
        if (ret == LZMA_OK && lzma_raw_decoder_memusage(filters) > memory_limit)
            ret = LZMA_MEMLIMIT_ERROR;
        if (ret == LZMA_OK) ret = lzma_block_decoder(&stream, &block);
        lzma_filters_free(filters, nullptr);
        if (ret != LZMA_OK)
            throw ArchiveError(
                describe(ret == LZMA_PROG_ERROR ? LZMA_DATA_ERROR : ret, memory_limit));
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
        in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
        if (in.bad())
            throw Core::OSError::from_errno(errno ? errno : EIO, Core::Platform::path_text(file));
        stream.next_in = input.data();
        stream.avail_in = static_cast<std::size_t>(in.gcount());
        if (stream.avail_in < input.size()) input_ended = true;
    }

    /// Plans reading the ranges in up to `threads` workers: each block that
    /// holds wanted bytes is a job, given to the worker with the least to
    /// decode so far, and decoded only up to its last wanted byte. Fewer
    /// workers share `memory_limit` when a block's decoder and a worker's
    /// buffers take more (judged by the first block). Gives the ranges of
    /// each worker and the bytes the busiest decodes; none when one thread
    /// would do (fewer than two jobs or workers).
    std::pair<std::vector<std::vector<Range>>, std::uint64_t> plan_workers(
        unsigned threads, std::uint64_t thread_memory_limit) {
        struct Planned {
            std::uint64_t block = 0;  // its number in the file
            std::uint64_t start = 0;  // of its decoded bytes
            std::uint64_t last = 0;   // the end of its last wanted byte
            std::vector<Range> ranges;
        };
        std::vector<Planned> planned;
        lzma_index_iter first{};
        for (const Range& r : ranges) {
            if (r.begin == r.end) continue;
            lzma_index_iter iter = locate(r.begin);
            for (;;) {
                const std::uint64_t start = iter.block.uncompressed_file_offset;
                const std::uint64_t end = start + iter.block.uncompressed_size;
                const Range part{std::max(r.begin, start), std::min(r.end, end)};
                if (planned.empty()) first = iter;
                if (planned.empty() || planned.back().block != iter.block.number_in_file)
                    planned.push_back({iter.block.number_in_file, start, 0, {}});
                planned.back().ranges.push_back(part);
                planned.back().last = part.end;
                if (end >= r.end) break;
                if (lzma_index_iter_next(&iter, LZMA_INDEX_ITER_NONEMPTY_BLOCK))
                    throw ArchiveError("the xz index holds no block at offset " +
                                       std::to_string(end));
            }
        }
        std::uint64_t count = std::min<std::uint64_t>(threads, planned.size());
        if (count < 2) return {};
        lzma_filter filters[LZMA_FILTERS_MAX + 1];
        lzma_block probe;
        read_block_header(first, probe, filters);
        const std::uint64_t each =
            lzma_raw_decoder_memusage(filters) + AHEAD_BUFFER_SIZE * AHEAD_BUFFERS;
        lzma_filters_free(filters, nullptr);
        count = std::min(count, thread_memory_limit / each);
        if (count < 2) return {};

        std::vector<std::vector<Range>> parts(count);
        std::vector<std::uint64_t> load(count);
        for (Planned& p : planned) {
            const auto least = std::min_element(load.begin(), load.end()) - load.begin();
            load[least] += p.last - p.start;
            std::uint64_t bytes = 0;
            for (const Range& r : p.ranges) bytes += r.end - r.begin;
            jobs.push_back({static_cast<std::size_t>(least), bytes});
            parts[least].insert(parts[least].end(), p.ranges.begin(), p.ranges.end());
        }
        return {std::move(parts), *std::max_element(load.begin(), load.end())};
    }

    /// Starts a worker for each list of ranges.
    void start_workers(std::vector<std::vector<Range>> parts) {
        for (auto& part : parts) {
            auto& worker = *worker_states.emplace_back(std::make_unique<State>());
            worker.open_like(*this);
            worker.memory_limit = MEMORY_STOP_LIMIT / parts.size();
            worker.partial = true;
            worker.wanted = part.front().begin;
            worker.ranges = std::move(part);
            workers.push_back(std::make_unique<ReadAhead>(
                [&worker](std::uint8_t* out, std::size_t size) {
                    const std::size_t n =
                        worker.read_ranges({reinterpret_cast<std::byte*>(out), size});
                    return std::pair{n, n < size};
                },
                AHEAD_BUFFER_SIZE * AHEAD_BUFFERS));
        }
    }

    /// The next bytes of the ranges, taken from the worker of each job in
    /// turn.
    std::size_t read_from_workers(std::span<std::byte> buffer) {
        std::size_t done = 0;
        while (done < buffer.size() && job < jobs.size()) {
            const Job& j = jobs[job];
            const std::size_t n = workers[j.worker]->read(
                buffer.subspan(done, static_cast<std::size_t>(std::min<std::uint64_t>(
                                         buffer.size() - done, j.bytes - job_done))));
            // A worker gives all the bytes of its jobs or fails.
            if (n == 0) throw ArchiveError(describe(LZMA_BUF_ERROR));
            done += n;
            job_done += n;
            if (job_done == j.bytes) {
                ++job;
                job_done = 0;
            }
        }
        return done;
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
        s.threaded = mt;
        ret = lzma_stream_decoder(&s.stream, MEMORY_STOP_LIMIT, flags);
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
            [&s](std::uint8_t* out, std::size_t size) { return s.decode(out, size); }, AHEAD_LEAST);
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
    // With a second processor, workers decode the blocks in parallel, each
    // block up to its last wanted byte, as the one thread does; the work is
    // then the bytes the busiest worker decodes.
    const unsigned threads = settings.threads ? settings.threads : processors();
    std::vector<std::vector<Range>> parts;
    if (threads >= 2) {
        std::uint64_t busiest = 0;
        std::tie(parts, busiest) = s.plan_workers(threads, settings.thread_memory_limit);
        if (!parts.empty()) work = busiest;
    }
    if (work > max_decoded) {
        throw ArchiveError("decoding the wanted parts takes " + std::to_string(work) + " of " +
                           std::to_string(size) + " bytes");
    }
    if (parts.empty()) {
        log().debug("Decoding %d parts of %s (%d of %d bytes, %d decoded) from their xz blocks",
                    static_cast<std::int64_t>(s.ranges.size()), Core::Platform::path_text(file),
                    static_cast<std::int64_t>(wanted), static_cast<std::int64_t>(size),
                    static_cast<std::int64_t>(work));
        return;
    }
    s.threads = static_cast<unsigned>(parts.size());
    log().debug(
        "Decoding %d parts of %s (%d of %d bytes) from %d of its xz blocks in %d threads (%d "
        "decoded by the busiest)",
        static_cast<std::int64_t>(s.ranges.size()), Core::Platform::path_text(file),
        static_cast<std::int64_t>(wanted), static_cast<std::int64_t>(size),
        static_cast<std::int64_t>(s.jobs.size()), static_cast<int>(s.threads),
        static_cast<std::int64_t>(work));
    s.start_workers(std::move(parts));
}

XzStream::~XzStream() = default;

std::size_t XzStream::read(std::span<std::byte> buffer) {
    State& s = *state_;
    if (s.partial) return s.workers.empty() ? s.read_ranges(buffer) : s.read_from_workers(buffer);
    if (ahead_) return ahead_->read(buffer);
    return s.read_whole(buffer);
}

std::uint64_t XzStream::decoded_size() const noexcept {
    return state_->index ? lzma_index_uncompressed_size(state_->index) : 0;
}

std::uint64_t XzStream::blocks() const noexcept { return state_->blocks; }

unsigned XzStream::threads() const noexcept { return state_->threads; }

}  // namespace zazodeverovev::impl
