#pragma once
/// File information as the manifest records it: size, XXH64 digest and
/// modification time; and `GetFileInfo`, which takes it from a file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Core/FileTools/rel_path.hpp"
#include "Core/structuring/converter.hpp"
#include "Core/structuring/datetime.hpp"
#include "Core/value.hpp"
#include "zazodeverovev/impl/ordered_map.hpp"

namespace zazodeverovev::impl {

/// The digest algorithm of the manifest's "hash".
inline constexpr std::string_view HASH_ALGORITHM = "xxh64";

struct FileInfo {
    /// The module that declares the type, for `Core::class_name`.
    static constexpr std::string_view class_module = "zazodeverovev.impl.file_info";

    /// Size in bytes.
    std::int64_t size = 0;
    /// XXH64 digest of the content: 16 lower-case hexadecimal digits.
    std::string hash;
    /// Last modification, to the microsecond, with the UTC offset of the
    /// zone of the machine that took it.
    Core::DateTime mtime;

    static constexpr auto fields() {
        using Core::structuring::field;
        return std::tuple{field("size", &FileInfo::size, &check_size),
                          field("hash", &FileInfo::hash), field("mtime", &FileInfo::mtime)};
    }
    friend bool operator==(const FileInfo&, const FileInfo&) = default;

    /// What is wrong with a size read from a manifest: a negative one is
    /// refused.
    static std::string check_size(const std::int64_t& size);
};

/// File information by relative path, in insertion order.
using FileInfos = OrderedMap<Core::FileTools::RelPath, FileInfo>;

/// Entries of a `FileInfos` by reference, in its order: a selection of files
/// that costs no copies of paths.
using FileRefs = std::vector<const FileInfos::value_type*>;

/// Every entry of `files` by reference.
FileRefs refs_of(const FileInfos& files);

/// The sum of the files' sizes. Fails with ValueError when it lies beyond
/// the largest signed 64-bit number.
std::int64_t total_size(const FileInfos& files);
std::int64_t total_size(const FileRefs& files);

/// Takes the information of files. The local time zone is taken once, when
/// it is made; make one per use.
class GetFileInfo {
  public:
    GetFileInfo();

    /// The file's information: its modification time in the local zone, its
    /// size and its digest. Fails with OSError when it is not a readable file.
    FileInfo operator()(const std::filesystem::path& file) const;

  private:
    Core::structuring::TimeZone zone_;
};

}  // namespace zazodeverovev::impl
