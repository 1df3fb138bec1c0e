/*
 * Takes size, digest and modification time from a file, and sums sizes over a whole map or a
 * selection of its entries. Both sums go through one checked addition, so they fail alike instead
 * of overflowing.
 */
#include "zazodeverovev/impl/file_info.hpp"

#include <limits>
#include <system_error>

#include "Core/FileTools/file_hash.hpp"
#include "Core/FileTools/file_time.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"

namespace zazodeverovev::impl {

namespace {

void add_size(std::int64_t& total, std::int64_t size) {
    // Compares before adding, since signed overflow is undefined. With `total` 5 below the
    // maximum, a size of 5 fits and 6 throws. Negative sizes are refused first, as subtracting one
    // from the maximum would itself overflow.
    if (size < 0 || total > std::numeric_limits<std::int64_t>::max() - size) {
        throw Core::ValueError("the sizes of the files add up to more than " +
                               std::to_string(std::numeric_limits<std::int64_t>::max()) + " bytes");
    }
    total += size;
}

}  // namespace

std::string FileInfo::check_size(const std::int64_t& size) {
    return size < 0 ? "expected a size of 0 or more, got " + std::to_string(size) : std::string();
}

std::int64_t total_size(const FileInfos& files) {
    std::int64_t total = 0;
    for (const auto& [path, info] : files) add_size(total, info.size);
    return total;
}

std::int64_t total_size(const FileRefs& files) {
    std::int64_t total = 0;
    for (const auto* entry : files) add_size(total, entry->second.size);
    return total;
}

// The result points into `files`, which must outlive it and keep its entries where they are.
FileRefs refs_of(const FileInfos& files) {
    FileRefs refs;
    refs.reserve(files.size());
    for (const auto& entry : files) refs.push_back(&entry);
    return refs;
}

GetFileInfo::GetFileInfo() : zone_(Core::structuring::local_time_zone()) {}

FileInfo GetFileInfo::operator()(const std::filesystem::path& file) const {
    FileInfo info;
    // Time, size and digest come from separate looks at the path, so they describe one state only
    // while nothing writes to the file.
    info.mtime = Core::structuring::to_time_zone(Core::FileTools::get_file_utc_mtime(file), zone_);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw Core::OSError::from_errno(ec.value(), Core::Platform::path_text(file));
    info.size = static_cast<std::int64_t>(size);
    info.hash = Core::FileTools::file_hash(file, HASH_ALGORITHM);
    return info;
}

}  // namespace zazodeverovev::impl
