/*
 * Decodes a whole bzip2 file in memory and counts stream starts in raw bytes, for tests that check
 * compressed output. Decoding runs one libbz2 decoder per stream, each starting where the last one
 * stopped. Problems are reported as non-fatal test failures, so the caller still gets a string
 * back and carries on.
 */
#include "support/bzip2.hpp"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

namespace test_support {

std::string bzip2_decompress(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot open " << file;
        return {};
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    std::array<char, 65536> buffer;
    std::size_t at = 0;
    // Concatenated streams decode to their data one after the other.
    do {
        bz_stream stream{};
        if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) {
            ADD_FAILURE() << "libbz2 could not start decoding";
            return out;
        }
        stream.next_in = data.data() + at;
        stream.avail_in = static_cast<unsigned>(data.size() - at);
        int status = BZ_OK;
        while (status == BZ_OK) {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<unsigned>(buffer.size());
            status = BZ2_bzDecompress(&stream);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
            // Input is used up and the buffer has room left, so no more output can come. Without
            // this break a truncated or empty file would loop forever on BZ_OK.
            if (status == BZ_OK && stream.avail_in == 0 && stream.avail_out != 0) break;
        }
        // What the decoder left unread belongs to the next stream: with 100 bytes in all and 60
        // left, the next one starts at 40.
        at = data.size() - stream.avail_in;
        BZ2_bzDecompressEnd(&stream);
        if (status != BZ_STREAM_END) {
            ADD_FAILURE() << file << " is not whole bzip2 data (libbz2 status " << status
                          << " at byte " << at << ")";
            return out;
        }
    } while (at < data.size());
    return out;
}

int bzip2_stream_count(std::string_view data) {
    // The digit 9 is part of the match, so streams of other levels are not counted, nor are empty
    // ones, which have no block.
    constexpr std::string_view start("BZh91AY&SY");
    int n = 0;
    for (auto at = data.find(start); at != std::string_view::npos; at = data.find(start, at + 1))
        ++n;
    return n;
}

}  // namespace test_support
