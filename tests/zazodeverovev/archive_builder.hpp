#pragma once
// Archives with exactly the members a test needs (links, "..", absolute
// names), written with libarchive.

#include <archive.h>
#include <archive_entry.h>
#include <lzma.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zazodeverovev::test_support {

/// One member: a regular file (content), a directory, a symbolic link
/// (target) or a hard link (target). A file with a `sparse_size` is a
/// sparse file of that size whose content stands at its start and whose
/// rest is a hole (tar only).
struct Member {
    enum Kind { File, Directory, Symlink, Hardlink };
    std::string name;
    std::string content{};
    Kind kind = File;
    std::string target{};
    std::int64_t sparse_size = 0;
};

/// `data` compressed with xz (level 0) in independent blocks of
/// `block_size` bytes (0: one block), by two threads.
inline std::string xz_in_blocks(std::string_view data, std::size_t block_size) {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_mt mt{};
    mt.threads = 2;
    mt.block_size = block_size;
    mt.preset = 0;
    mt.check = LZMA_CHECK_CRC64;
    const lzma_ret started = block_size ? lzma_stream_encoder_mt(&stream, &mt)
                                        : lzma_easy_encoder(&stream, 0, LZMA_CHECK_CRC64);
    if (started != LZMA_OK) throw std::runtime_error("cannot start the xz encoder");
    std::string out(lzma_stream_buffer_bound(data.size()), '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = out.size();
    lzma_ret ret;
    while ((ret = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
    }
    lzma_end(&stream);
    if (ret != LZMA_STREAM_END) throw std::runtime_error("xz compression failed");
    out.resize(out.size() - stream.avail_out);
    return out;
}

/// Writes a tar archive compressed with xz (`seven_zip` false) or a 7z
/// archive with the members in order. With an `xz_block_size` the tar
/// archive is compressed in blocks of that many bytes, and the offsets where
/// the members start in the tar stream are given, followed by its size.
inline std::vector<std::uint64_t> write_archive(const std::filesystem::path& file,
                                                const std::vector<Member>& members,
                                                bool seven_zip = false,
                                                std::size_t xz_block_size = 0) {
    archive* a = archive_write_new();
    std::string tar;
    if (xz_block_size) {
        archive_write_set_format_pax_restricted(a);
        archive_write_set_bytes_per_block(a, 0);
        archive_write_open2(
            a, &tar, nullptr,
            [](archive*, void* client, const void* buffer, std::size_t length) -> la_ssize_t {
                static_cast<std::string*>(client)->append(static_cast<const char*>(buffer), length);
                return static_cast<la_ssize_t>(length);
            },
            nullptr, nullptr);
    } else if (seven_zip) {
        archive_write_set_format_7zip(a);
    } else {
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_xz(a);
        // Fast: tests pack megabytes of random bytes.
        archive_write_set_filter_option(a, "xz", "compression-level", "0");
    }
    if (!xz_block_size && archive_write_open_filename(a, file.string().c_str()) != ARCHIVE_OK) {
        throw std::runtime_error(archive_error_string(a));
    }
    std::vector<std::uint64_t> offsets;
    for (const Member& m : members) {
        offsets.push_back(tar.size());
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        archive_entry_set_mtime(e, 1600000000, 0);
        switch (m.kind) {
            case Member::File:
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_perm(e, 0644);
                archive_entry_set_size(e, static_cast<la_int64_t>(m.content.size()));
                if (m.sparse_size > 0) {
                    archive_entry_set_size(e, m.sparse_size);
                    archive_entry_sparse_add_entry(e, 0, static_cast<la_int64_t>(m.content.size()));
                }
                break;
            case Member::Directory:
                archive_entry_set_filetype(e, AE_IFDIR);
                archive_entry_set_perm(e, 0755);
                break;
            case Member::Symlink:
                archive_entry_set_filetype(e, AE_IFLNK);
                archive_entry_set_perm(e, 0777);
                archive_entry_set_symlink(e, m.target.c_str());
                break;
            case Member::Hardlink:
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_perm(e, 0644);
                archive_entry_set_hardlink(e, m.target.c_str());
                break;
        }
        if (archive_write_header(a, e) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(a));
        if (m.kind == Member::File && !m.content.empty()) {
            archive_write_data(a, m.content.data(), m.content.size());
        }
        archive_write_finish_entry(a);
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    if (xz_block_size) {
        const std::string xz = xz_in_blocks(tar, xz_block_size);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(xz.data(), static_cast<std::streamsize>(xz.size()));
        offsets.push_back(tar.size());
        return offsets;
    }
    return {};
}

}  // namespace zazodeverovev::test_support
