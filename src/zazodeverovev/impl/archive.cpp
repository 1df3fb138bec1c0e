#include "zazodeverovev/impl/archive.hpp"

#include <cstdint>
#include <vector>

#include "Core/UserError.hpp"
#include "Core/sevenzip.hpp"
#include "Core/user_break.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "Halvern/detail/vyr/progress.hpp"
#include "zazodeverovev/impl/destination.hpp"
#include "zazodeverovev/impl/in_place_check.hpp"
#include "zazodeverovev/impl/logging.hpp"
#include "zazodeverovev/impl/output_file.hpp"
#include "zazodeverovev/impl/pending_sync.hpp"
#include "zazodeverovev/impl/sevenzip_archive.hpp"
#include "zazodeverovev/impl/tar_xz_archive.hpp"
#include "zazodeverovev/impl/utils.hpp"
#include "zazodeverovev/impl/windows_names.hpp"

namespace zazodeverovev::impl {

namespace {

namespace vyr = Halvern::detail::vyr;
using Core::FileTools::RelPath;

const Core::Logging::CallableMsgLoggerAdapter& log() {
    static const auto logger = get_logger("extract");
    return logger;
}

FileRefs checked_not_in_place(const FileRefs& files, const std::filesystem::path& root_path) {
    _info("Checking existing files...");
    vyr::ProgressCtx progress("Getting file info...", static_cast<std::int64_t>(files.size()));
    return not_in_place(files, root_path, [&](std::size_t count) {
        progress.update({.advance = static_cast<double>(count)});
    });
}

/// Runs `extraction`; a failure to make the installed files durable on disk
/// ends the run with a user error, as nothing that the program does can
/// mend it: the files that did not reach the disk are not in place.
template <class Extraction>
void writing_to_disk(Extraction&& extraction) {
    try {
        extraction();
    } catch (const FlushError& e) {
        const std::string message =
            "Cannot write the installed files to disk: " + std::string(e.what());
        log().error(message);
        throw Core::UserError(message);
    }
}

/// Checks the extracted files again; fails with UserError "Failed to
/// decompress: ..." listing those that are not in place.
void verify_extracted(const FileRefs& files, const std::filesystem::path& dest_dir) {
    const FileRefs bad = files_to_be_decompressed(files, dest_dir);
    if (bad.empty()) return;
    std::vector<std::string> names;
    names.reserve(bad.size());
    for (const auto* entry : bad) names.push_back(shown_name(entry->first.str()));
    const std::string message =
        format_in_lines("Failed to decompress:", names, ":", _DISPLAY_FILE_LINES_LIMIT, "file");
    log().error(message);
    throw Core::UserError(message);
}

/// Logs at ERROR why the file `rel_path` could not be extracted.
void log_extraction_error(const std::string& rel_path, const std::exception_ptr& error) {
    log().error("Error extracting %s: %s", shown_name(rel_path), Core::error_text(error));
}

}  // namespace

void _info(std::string_view message) {
    log().info(message);
    vyr::echo(message);
}

const std::map<std::string, ArchiveExtractor, std::less<>>& _archive_extractors() {
    static const std::map<std::string, ArchiveExtractor, std::less<>> extractors{
        {"7zip", _extract_7zip_archive},
        {"lzma", _extract_lzma_archive},
    };
    return extractors;
}

ExtractResult extract_archive(const std::filesystem::path& archive_file,
                              const ArchiveType& archive_type,
                              const std::filesystem::path& dest_dir, const Manifest& manifest) {
    const std::string key = archive_type ? archive_type->text() : "None";
    const auto it = _archive_extractors().find(key);
    if (it == _archive_extractors().end()) throw Core::KeyError(key);
    // Every file the extractors write bears a name of the manifest, or for
    // a 7z archive one of its members' (checked there).
    std::vector<std::string> names;
    names.reserve(manifest.binaries.size());
    for (const auto& [rel_path, info] : manifest.binaries) names.push_back(rel_path.str());
    refuse_windows_names(names);
    return it->second(archive_file, dest_dir, manifest);
}

bool _is_file_ok(const std::filesystem::path& root_path, const RelPath& rel_path,
                 const FileInfo& expected) {
    return Destination(root_path).is_in_place(rel_path, expected);
}

FileRefs files_to_be_decompressed(const FileInfos& binaries,
                                  const std::filesystem::path& root_path) {
    return checked_not_in_place(refs_of(binaries), root_path);
}

FileRefs files_to_be_decompressed(const FileRefs& files, const std::filesystem::path& root_path) {
    return checked_not_in_place(files, root_path);
}

ExtractResult _extract_lzma_archive(const std::filesystem::path& archive_file,
                                    const std::filesystem::path& dest_dir,
                                    const Manifest& manifest) {
    TarXzArchive archive(archive_file);
    const FileRefs to_extract = files_to_be_decompressed(manifest.binaries, dest_dir);
    if (to_extract.empty()) return 0;

    const std::int64_t total = total_size(to_extract);
    _info(std::to_string(to_extract.size()) + " files (" + std::to_string(total) +
          " bytes) to be decompressed.");
    log().info("Decompressing %s", archive_file);
    PendingSync durable;
    writing_to_disk([&] {
        vyr::progress_ctx("Decompressing...", total,
                          [&](const vyr::UpdateProgressFunction& update) {
                              durable = archive.extract(
                                  to_extract, dest_dir,
                                  [&](const RelPath& rel_path, const FileInfo& info,
                                      const std::exception_ptr& error) {
                                      if (error) log_extraction_error(rel_path.str(), error);
                                      update({.advance = static_cast<double>(info.size)});
                                  });
                          },
                          {.display = {.transient = false}});
    });

    // The files are checked again while their names are made durable.
    verify_extracted(to_extract, dest_dir);
    writing_to_disk([&] { durable.wait(); });
    return to_extract.size();
}

ExtractResult _extract_7zip_archive(const std::filesystem::path& archive_file,
                                    const std::filesystem::path& dest_dir,
                                    const Manifest& manifest) {
    SevenZipArchive archive(archive_file);
    // The whole archive is extracted: all its names are checked first.
    refuse_windows_names(archive.member_paths());
    PendingSync durable;
    writing_to_disk([&] {
        vyr::progress_ctx("Decompressing...", total_size(manifest.binaries),
                          [&](const vyr::UpdateProgressFunction& update) {
                              Core::sevenzip::UpdateProgressCallback callback(update);
                              durable = archive.extract_all(dest_dir, callback, manifest.binaries,
                                                            log_extraction_error);
                          });
    });
    // The archive need not hold what the manifest lists: every listed file
    // is checked as after a tar+xz extraction, while their names are made
    // durable.
    verify_extracted(refs_of(manifest.binaries), dest_dir);
    writing_to_disk([&] { durable.wait(); });
    return std::nullopt;
}

}  // namespace zazodeverovev::impl
