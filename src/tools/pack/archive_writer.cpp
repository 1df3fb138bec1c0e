/*
 * Packs files into a tar.xz or 7z archive through libarchive and records where members start.
 * libarchive hands its output to a callback, which passes it to the sink; the sink compresses it
 * with liblzma for tar.xz or writes it to the file as it comes. For tar.xz the sink counts bytes
 * before compression, which gives the member offsets and lets xz blocks be cut where members
 * start. Closing comes last: it ends the archive, then the xz stream, and then fills in the sizes
 * of the index.
 */
#include "tools/pack/archive_writer.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <lzma.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <new>
#include <thread>
#include <vector>

#include "Core/FileTools/file_time.hpp"
#include "Core/Platform/file_reader.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "Core/hashing.hpp"
#include "Core/user_break.hpp"
#include "Core/value.hpp"

namespace tools::pack {

namespace {

constexpr std::size_t BUFFER_SIZE = 131072;

}  // namespace

/// The archive file, written through an xz encoder or as it comes.
class ArchiveWriter::Sink {
  public:
    Sink(const std::filesystem::path& file, bool xz, bool x86_code)
        : file_(file), out_(file, std::ios::binary | std::ios::trunc) {
        if (!out_)
            throw Core::OSError::from_errno(errno ? errno : EIO, Core::Platform::path_text(file));
        if (!xz) return;
        lzma_options_lzma lzma2;
        // Unlike the calls that return lzma_ret, this one gives true on failure.
        if (lzma_lzma_preset(&lzma2, LZMA_PRESET_DEFAULT))
            throw Core::Error("Cannot start the xz encoder");
        // The filter chain that every block records in its header.
        lzma_filter filters[3];
        std::size_t count = 0;
        // The x86 filter has to stand before LZMA2, which may only be the last filter of a chain.
        // The third slot is for the end mark.
        if (x86_code) filters[count++] = {LZMA_FILTER_X86, nullptr};
        filters[count++] = {LZMA_FILTER_LZMA2, &lzma2};
        filters[count] = {LZMA_VLI_UNKNOWN, nullptr};
        lzma_mt mt{};
        mt.flags = 0;
        // The encoder ends a block after this many input bytes at the latest; start_member()
        // computes with the same number.
        mt.block_size = XZ_BLOCK_SIZE;
        mt.timeout = 0;
        mt.filters = filters;
        mt.check = LZMA_CHECK_CRC64;
        // hardware_concurrency() may give 0 when the count is unknown, and then one thread is
        // used; 16 gives 8.
        mt.threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
        if (lzma_stream_encoder_mt(&stream_, &mt) != LZMA_OK)
            throw Core::Error("Cannot start the xz encoder");
        xz_ = true;
    }
    // lzma_end() also accepts a stream that was only initialized, so this holds when xz is off.
    ~Sink() { lzma_end(&stream_); }

    /// The bytes of tar stream written so far.
    std::uint64_t offset() const noexcept { return written_; }

    /// A member starts here: ends the current block when it holds at least
    /// MEMBER_BLOCK_TARGET bytes, so that the member starts a block.
    void start_member() {
        if (!xz_) return;
        // The bytes in the open block, as blocks are counted from the last barrier. With a block
        // size of 100 and a barrier at 250, 480 bytes written give 230 % 100 = 30. Below the
        // target the member shares the block with what came before it.
        const std::uint64_t fill = (written_ - barrier_at_) % XZ_BLOCK_SIZE;
        if (fill < MEMBER_BLOCK_TARGET) return;
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        // The encoder may need several rounds to end the block, and the same action has to be
        // repeated until it reports the stream end.
        while (code(LZMA_FULL_BARRIER) != LZMA_STREAM_END) {
        }
        barrier_at_ = written_;
    }

    void write(const void* data, std::size_t size) {
        // Counted before encoding, so offsets are positions in the tar stream and not in the
        // compressed file.
        written_ += size;
        if (!xz_) return put(data, size);
        // One round may take only part of the input when the output buffer fills up, so it repeats
        // until nothing is left.
        stream_.next_in = static_cast<const std::uint8_t*>(data);
        stream_.avail_in = size;
        while (stream_.avail_in > 0) code(LZMA_RUN);
    }

    void finish() {
        if (xz_) {
            // The remaining blocks, the index and the footer come out here, over as many rounds as
            // they need.
            while (code(LZMA_FINISH) != LZMA_STREAM_END) {
            }
        }
        // Closing flushes the stream's own buffer, so a full disk may show only now.
        out_.close();
        if (out_.fail())
            throw Core::OSError::from_errno(errno ? errno : EIO, Core::Platform::path_text(file_));
    }

  private:
    // Offers the encoder the whole buffer and writes out what it filled, so no output is left in
    // the buffer between calls. Results other than OK and stream end become exceptions, which is
    // why the callers' loops test only for the end.
    lzma_ret code(lzma_action action) {
        stream_.next_out = buffer_.data();
        stream_.avail_out = buffer_.size();
        const lzma_ret ret = lzma_code(&stream_, action);
        if (ret != LZMA_OK && ret != LZMA_STREAM_END) {
            throw Core::Error("xz compression failed (liblzma error " + std::to_string(ret) + ")");
        }
        put(buffer_.data(), buffer_.size() - stream_.avail_out);
        return ret;
    }

    void put(const void* data, std::size_t size) {
        out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out_)
            throw Core::OSError::from_errno(errno ? errno : EIO, Core::Platform::path_text(file_));
    }

    std::filesystem::path file_;
    std::ofstream out_;
    bool xz_ = false;
    std::uint64_t written_ = 0;
    std::uint64_t barrier_at_ = 0;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    std::array<std::uint8_t, BUFFER_SIZE> buffer_{};
};

namespace {

la_ssize_t write_callback(archive*, void* client, const void* buffer, std::size_t length) {
    auto* sink = static_cast<ArchiveWriter::Sink*>(client);
    try {
        sink->write(buffer, length);
        return static_cast<la_ssize_t>(length);
    } catch (...) {
        // An exception must not travel through libarchive's C code. The -1 makes the libarchive
        // call fail, and its caller then throws through fail().
        return -1;
    }
}

}  // namespace

// Freeing an archive that is still open closes it first, which can call write_callback, so the
// sink must still exist then.
void ArchiveWriter::Free::operator()(archive* a) const noexcept { archive_write_free(a); }

ArchiveWriter::ArchiveWriter(const std::filesystem::path& file, Format format, bool x86_code)
    : sink_(std::make_unique<Sink>(file, format == Format::TarXz, x86_code)),
      archive_(archive_write_new()),
      file_(file) {
    if (!archive_) throw std::bad_alloc();
    if (format == Format::TarXz) {
        archive_write_set_format_pax_restricted(archive_.get());
        // Unblocked: the sink sees each member's bytes as they are written,
        // so it knows where members start.
        archive_write_set_bytes_per_block(archive_.get(), 0);
    } else {
        archive_write_set_format_7zip(archive_.get());
        archive_write_set_format_option(archive_.get(), "7zip", "compression", "lzma2");
    }
    if (archive_write_open2(archive_.get(), sink_.get(), nullptr, write_callback, nullptr,
                            nullptr) != ARCHIVE_OK) {
        fail("opening");
    }
}

// Defined where Sink is a complete type, which its unique_ptr needs to delete it.
ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::fail(const char* doing) {
    // Null when libarchive has set no error text; write_callback sets none.
    const char* message = archive_error_string(archive_.get());
    throw Core::Error("Error " + std::string(doing) + " archive '" +
                      Core::Platform::path_text(file_) +
                      "': " + (message ? message : "unknown archive error"));
}

zazodeverovev::impl::FileInfo ArchiveWriter::add_file(const std::filesystem::path& source,
                                                      const Core::FileTools::RelPath& name,
                                                      const Core::structuring::TimeZone& zone) {
    const Core::DateTime mtime = Core::FileTools::get_file_utc_mtime(source);
    std::error_code ec;
    // The header states the size before any data is read, so this value binds the copy loop below.
    const auto size = std::filesystem::file_size(source, ec);
    if (ec) throw Core::OSError::from_errno(ec.value(), Core::Platform::path_text(source));
    const auto perms = std::filesystem::status(source, ec).permissions();
    const std::int64_t mtime_ns = Core::FileTools::utc_datetime_to_time_ns(mtime);

    const std::string& text = name.str();
    // Without a UTF-8 character set libarchive cannot convert such a name
    // and writes a null one (it crashed on it).
    if (MB_CUR_MAX == 1 && std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; })) {
        throw Core::ValueError("Cannot pack " + Core::repr(text) +
                               ": names outside ASCII need a UTF-8 locale");
    }
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, text.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    // Keeps the read, write and execute bits only: 04755 becomes 0755.
    archive_entry_set_perm(entry, static_cast<unsigned>(perms) & 0777);
    archive_entry_set_size(entry, static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry, mtime_ns / 1'000'000'000, mtime_ns % 1'000'000'000);
    // The order matters: the block may end first, then the offset is taken, then the header is
    // written. In a tar stream the offset is thus the first byte of this member.
    sink_->start_member();
    index_.members.push_back({text, sink_->offset()});
    const int status = archive_write_header(archive_.get(), entry);
    archive_entry_free(entry);
    if (status != ARCHIVE_OK) fail("writing a member header into");

    // The size and digest are those of the bytes archived, so the manifest
    // always matches the archive.
    auto hash = Core::hashing::new_(zazodeverovev::impl::HASH_ALGORITHM);
    Core::Platform::FileReader reader(source);
    std::vector<std::byte> buffer(BUFFER_SIZE);
    std::int64_t written = 0;
    for (;;) {
        Core::check_user_break();
        const std::size_t n = reader.read(buffer);
        if (n == 0) break;
        // Limits the copy to the declared size if the file grew: with a size of 100 and a first
        // read of 150, wanted is 100, and the shorter count ends the loop.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(n), static_cast<std::int64_t>(size) - written));
        if (wanted > 0 && archive_write_data(archive_.get(), buffer.data(), wanted) < 0)
            fail("writing into");
        hash->update(std::span<const std::byte>(buffer.data(), wanted));
        written += static_cast<std::int64_t>(wanted);
        if (wanted < n) break;
    }
    // Only a file that came up short gets here, since the loop never writes more than the declared
    // size.
    if (written != static_cast<std::int64_t>(size)) {
        throw Core::OSError(
            "'" + Core::Platform::path_text(source) + "' shrank while it was packed", EIO,
            Core::Platform::path_text(source));
    }
    // The member's padding goes out now, so that the next member starts
    // where the sink's count says.
    if (archive_write_finish_entry(archive_.get()) != ARCHIVE_OK) fail("writing into");
    return {written, hash->hexdigest(), Core::structuring::to_time_zone(mtime, zone)};
}

void ArchiveWriter::close() {
    // libarchive closes first, because it still writes the end of the archive through the sink,
    // whose encoder must be open to take it.
    if (archive_write_close(archive_.get()) != ARCHIVE_OK) fail("closing");
    sink_->finish();
    index_.tar_size = sink_->offset();
    std::error_code ec;
    // Read after the sink has closed the file, so that the flushed bytes are counted too.
    index_.archive_size = std::filesystem::file_size(file_, ec);
    if (ec) throw Core::OSError::from_errno(ec.value(), Core::Platform::path_text(file_));
}

}  // namespace tools::pack
