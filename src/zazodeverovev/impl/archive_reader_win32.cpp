/*
 * Opens the archive by its wide-character path, so names outside the ANSI code page work.
 */
#include <archive.h>

#include "zazodeverovev/impl/archive_reader.hpp"

namespace zazodeverovev::impl {

int open_archive_file(archive* a, const std::filesystem::path& file, std::size_t block_size) {
    return archive_read_open_filename_w(a, file.c_str(), block_size);
}

}  // namespace zazodeverovev::impl
