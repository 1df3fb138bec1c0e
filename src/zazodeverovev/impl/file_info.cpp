#include "zazodeverovev/impl/file_info.hpp"

#include <system_error>

#include "Core/FileTools/file_hash.hpp"
#include "Core/FileTools/file_time.hpp"
#include "Core/error.hpp"

namespace zazodeverovev::impl {

FileRefs refs_of(const FileInfos& files) {
    FileRefs refs;
    refs.reserve(files.size());
    for (const auto& entry : files) refs.push_back(&entry);
    return refs;
}

GetFileInfo::GetFileInfo() : zone_(Core::structuring::local_time_zone()) {}

FileInfo GetFileInfo::operator()(const std::filesystem::path& file) const {
    FileInfo info;
    info.mtime = Core::structuring::to_time_zone(Core::FileTools::get_file_utc_mtime(file), zone_);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw Core::OSError::from_errno(ec.value(), file.string());
    info.size = static_cast<std::int64_t>(size);
    info.hash = Core::FileTools::file_hash(file, HASH_ALGORITHM);
    return info;
}

}  // namespace zazodeverovev::impl
