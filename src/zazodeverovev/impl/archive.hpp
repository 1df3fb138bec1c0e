#pragma once
/// The extractors of the shipped binaries: a tar archive compressed with xz
/// ("lzma"), from which only what is missing or differs is unpacked and then
/// verified, and a 7z archive ("7zip"), unpacked whole.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Core/FileTools/rel_path.hpp"
#include "zazodeverovev/impl/file_info.hpp"
#include "zazodeverovev/impl/manifest.hpp"

namespace zazodeverovev::impl {

/// What an extractor gives: for "lzma" the number of files extracted (0 when
/// all were in place), for "7zip" nothing.
using ExtractResult = std::optional<std::size_t>;

/// An extractor: (archive file, destination directory, manifest).
using ArchiveExtractor = std::function<ExtractResult(
    const std::filesystem::path&, const std::filesystem::path&, const Manifest&)>;

/// The most lines of file names in the failure message.
inline constexpr std::size_t _DISPLAY_FILE_LINES_LIMIT = 20;

/// The extractors by archive type: "7zip" and "lzma".
const std::map<std::string, ArchiveExtractor, std::less<>>& _archive_extractors();

/// Runs the extractor of `archive_type`, once the manifest's names are
/// known to be names that Windows takes (else UserError, see
/// `refuse_windows_names`); fails with KeyError "None" when the manifest
/// names no archive type.
ExtractResult extract_archive(const std::filesystem::path& archive_file,
                              const ArchiveType& archive_type,
                              const std::filesystem::path& dest_dir, const Manifest& manifest);

/// The entries of `binaries` whose file under `root_path` is not in place,
/// in the order of `binaries`. Says "Checking existing files..." and shows a
/// "Getting file info..." progress bar while it checks.
FileRefs files_to_be_decompressed(const FileInfos& binaries,
                                  const std::filesystem::path& root_path);
/// The same for a selection of entries.
FileRefs files_to_be_decompressed(const FileRefs& files, const std::filesystem::path& root_path);

/// Whether the file of `rel_path` under `root_path` is in place: a regular
/// file, reached without a symbolic link on the way and not one itself, of
/// the expected size and, checked only when the size matches, the expected
/// XXH64 digest. The modification time is not compared. A path that climbs
/// out of `root_path` is never in place, and nothing outside it is looked
/// at.
bool _is_file_ok(const std::filesystem::path& root_path, const Core::FileTools::RelPath& rel_path,
                 const FileInfo& expected);

/// Opens the tar+xz archive first, then unpacks the files that are not in
/// place in one pass, gives each its manifest time and verifies them. Gives
/// the number unpacked; fails with UserError "Failed to decompress: ..."
/// listing the files still not in place, and with UserError "Cannot write
/// the installed files to disk: ..." when the disk fails a flush.
ExtractResult _extract_lzma_archive(const std::filesystem::path& archive_file,
                                    const std::filesystem::path& dest_dir,
                                    const Manifest& manifest);

/// Refuses an archive holding a name that Windows cannot take, then unpacks
/// the whole 7z archive, advancing a "Decompressing..." bar by the bytes of
/// each member and logging "Error extracting ..." for each member that
/// cannot be extracted, then verifies every file of the manifest; fails
/// with UserError "Failed to decompress: ..." listing those not in place,
/// and as `_extract_lzma_archive` when the disk fails a flush.
ExtractResult _extract_7zip_archive(const std::filesystem::path& archive_file,
                                    const std::filesystem::path& dest_dir,
                                    const Manifest& manifest);

/// Logs `message` at INFO on "veruvizaver.extract" and echoes it.
void _info(std::string_view message);

}  // namespace zazodeverovev::impl
