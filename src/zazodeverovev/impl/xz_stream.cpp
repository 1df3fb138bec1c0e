#include "zazodeverovev/impl/xz_stream.hpp"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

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
            return "the xz data needs more memory than allowed (" + std::to_string(MEMORY_STOP_LIMIT >> 20) +
                   " MiB)";
        case LZMA_UNSUPPORTED_CHECK:
            return "the xz data uses an unsupported checksum";
        default:
            return "xz decoding failed (liblzma status " + std::to_string(static_cast<int>(ret)) + ")";
    }
}

unsigned processors() {
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, 64u);
}

}  // namespace

struct XzStream::State {
    std::filesystem::path file;
    std::ifstream in;
    lzma_stream stream = LZMA_STREAM_INIT;
    std::array<std::uint8_t, INPUT_SIZE> input{};
    bool input_ended = false;
    bool ended = false;
    std::uint64_t blocks = 0;
    unsigned threads = 1;

    ~State() { lzma_end(&stream); }

    /// Refills the decoder's input when it has used it up.
    void refill() {
        if (stream.avail_in > 0 || input_ended) return;
        in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
        if (in.bad()) throw Core::OSError::from_errno(errno ? errno : EIO, file.string());
        stream.next_in = input.data();
        stream.avail_in = static_cast<std::size_t>(in.gcount());
        if (stream.avail_in < input.size()) input_ended = true;
    }

    /// The number of blocks in the file's index; 0 when it cannot be read
    /// (a truncated or damaged file, which the decoding then reports).
    std::uint64_t count_blocks(std::uint64_t file_size) {
        lzma_stream probe = LZMA_STREAM_INIT;
        lzma_index* index = nullptr;
        if (lzma_file_info_decoder(&probe, &index, INDEX_MEMORY_LIMIT, file_size) != LZMA_OK) return 0;
        std::array<std::uint8_t, 8192> buffer{};
        std::uint64_t count = 0;
        in.seekg(0);
        for (;;) {
            if (probe.avail_in == 0) {
                in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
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
        if (index) lzma_index_end(index, nullptr);
        lzma_end(&probe);
        in.clear();
        in.seekg(0);
        return count;
    }
};

XzStream::XzStream(const std::filesystem::path& file, Settings settings) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.file = file;
    errno = 0;
    s.in.open(file, std::ios::binary);
    if (!s.in) throw Core::OSError::from_errno(errno ? errno : ENOENT, file.string());
    s.in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(s.in.tellg(), 0));
    s.blocks = s.count_blocks(size);

    const unsigned threads = settings.threads ? settings.threads : processors();
    std::string single;
    if (threads < 2) {
        single = "one processor";
    } else if (s.blocks == 1) {
        single = "the archive is one xz block";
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
        log().debug("Decoding %s in up to %d threads (%d xz blocks)", file.string(), static_cast<int>(s.threads),
                    static_cast<std::int64_t>(s.blocks));
    } else {
        ret = lzma_stream_decoder(&s.stream, MEMORY_STOP_LIMIT, flags);
        log().debug("Decoding %s in one thread: %s", file.string(), single);
    }
    if (ret != LZMA_OK) throw ArchiveError("Cannot start the xz decoder: " + describe(ret));
}

XzStream::~XzStream() = default;

std::size_t XzStream::read(std::span<std::byte> buffer) {
    State& s = *state_;
    if (s.ended || buffer.empty()) return 0;
    s.stream.next_out = reinterpret_cast<std::uint8_t*>(buffer.data());
    s.stream.avail_out = buffer.size();
    while (s.stream.avail_out > 0) {
        s.refill();
        const lzma_action action = s.input_ended && s.stream.avail_in == 0 ? LZMA_FINISH : LZMA_RUN;
        const lzma_ret ret = lzma_code(&s.stream, action);
        if (ret == LZMA_STREAM_END) {
            s.ended = true;
            break;
        }
        if (ret != LZMA_OK) throw ArchiveError(describe(ret));
    }
    return buffer.size() - s.stream.avail_out;
}

std::uint64_t XzStream::blocks() const noexcept { return state_->blocks; }

unsigned XzStream::threads() const noexcept { return state_->threads; }

}  // namespace zazodeverovev::impl
