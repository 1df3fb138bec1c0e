#pragma once
/// `MemberIndex`: where each member of a tar+xz archive starts in the
/// decoded tar stream, kept in a file beside the archive, so that an update
/// decodes only the xz blocks of the members it needs.
///
/// The file is text: a first line "veruvizaver-member-index 1", the lines
/// "archive-size N" (bytes of the archive file) and "tar-size N" (bytes of
/// the decoded tar stream), then one line per member in archive order: the
/// offset of its first header, a space and its name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zazodeverovev::impl {

struct MemberIndex {
    struct Member {
        std::string name;
        std::uint64_t offset = 0;  ///< where the member's first header starts
    };
    std::uint64_t archive_size = 0;
    std::uint64_t tar_size = 0;
    std::vector<Member> members;  ///< in archive order, offsets ascending
};

/// The largest index file that is read (bytes).
inline constexpr std::uintmax_t MEMBER_INDEX_MAX_SIZE = std::uintmax_t{64} << 20;

/// The index file of `archive_file`: its name with ".members" added.
std::filesystem::path member_index_file(const std::filesystem::path& archive_file);

/// Writes the index. Fails with ValueError for a name with a line break
/// (the caller then ships no index) and with OSError.
void write_member_index(const std::filesystem::path& file, const MemberIndex& index);

/// Reads the index; absent when the file is missing, larger than
/// MEMBER_INDEX_MAX_SIZE or not a well-formed index (offsets ascending and
/// within the tar stream).
std::optional<MemberIndex> read_member_index(const std::filesystem::path& file);

}  // namespace zazodeverovev::impl
