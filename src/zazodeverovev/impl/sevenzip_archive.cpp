#include "zazodeverovev/impl/sevenzip_archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <limits>
#include <optional>

#include "Core/FileTools/file_time.hpp"
#include "Core/user_break.hpp"
#include "zazodeverovev/impl/commit_queue.hpp"
#include "zazodeverovev/impl/destination.hpp"
#include "zazodeverovev/impl/output_file.hpp"

namespace zazodeverovev::impl {

namespace {

using Core::FileTools::RelPath;

/// The member's path below the destination; fails for names that would lead
/// outside it.
RelPath member_path(const std::string& name) {
    std::optional<RelPath> path;
    try {
        path = RelPath(name);
    } catch (const Core::ValueError&) {
    }
    if (!path || !contained_path(*path)) {
        throw ArchiveError("Refusing to extract " + Core::repr(name) +
                           ": it lies outside the destination directory");
    }
    return *path;
}

/// The member's modification time, when the archive records one.
std::optional<Core::DateTime> member_mtime(archive_entry* entry) {
    if (!archive_entry_mtime_is_set(entry)) return std::nullopt;
    const std::int64_t ns = static_cast<std::int64_t>(archive_entry_mtime(entry)) * 1'000'000'000 +
                            archive_entry_mtime_nsec(entry);
    return Core::FileTools::time_ns_to_utc_datetime(ns);
}

ArchiveError too_large(const std::string& name, const std::string& size, std::int64_t expected) {
    return ArchiveError("Refusing to extract " + Core::repr(name) + ": the archive member has " +
                        size + " bytes, the manifest says " + std::to_string(expected));
}

}  // namespace

SevenZipArchive::SevenZipArchive(const std::filesystem::path& file)
    : reader_(file, ArchiveReader::Format::SevenZip) {}

std::vector<std::string> SevenZipArchive::member_paths() const {
    // Skipping the data of members before any has been read decodes nothing.
    ArchiveReader listing(reader_.file(), ArchiveReader::Format::SevenZip);
    std::vector<std::string> paths;
    while (archive_entry* entry = listing.next()) {
        try {
            RelPath path(ArchiveReader::member_name(entry));
            if (!path.empty()) paths.push_back(path.str());
        } catch (const Core::ValueError&) {
            // Absolute: refused when the member is extracted.
        }
    }
    return paths;
}

PendingSync SevenZipArchive::extract_all(const std::filesystem::path& dest_dir,
                                         Core::sevenzip::ExtractCallback& callback,
                                         const FileInfos& expected, const MemberFailed& failed) {
    Destination destination(dest_dir);
    // Written files are made durable while the next ones are written, then
    // put in place and told in order.
    CommitQueue commits;
    callback.report_start_preparation();
    while (archive_entry* entry = reader_.next()) {
        Core::check_user_break();
        const std::string name = ArchiveReader::member_name(entry);
        const std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        callback.report_start(name, size);
        auto ended = [&callback, name](std::int64_t written) {
            callback.report_end(name, written);
        };
        std::string shown = name;
        try {
            const RelPath path = member_path(name);
            shown = path.str();
            if (archive_entry_hardlink(entry) || archive_entry_filetype(entry) == AE_IFLNK) {
                throw ArchiveError("Refusing to extract " + Core::repr(name) +
                                   ": links are not extracted");
            } else if (archive_entry_filetype(entry) == AE_IFDIR) {
                destination.directory(path);
                commits.report_now(nullptr, [ended](const std::exception_ptr&) { ended(0); });
            } else if (archive_entry_filetype(entry) == AE_IFREG) {
                const FileInfo* listed = expected.find(path);
                const std::int64_t limit =
                    listed ? listed->size : std::numeric_limits<std::int64_t>::max();
                if (size > limit) throw too_large(name, std::to_string(size), limit);
                OutputFile out(destination, path,
                               static_cast<unsigned>(archive_entry_perm(entry)) | 0600);
                std::span<const std::byte> block;
                std::int64_t offset = 0, written = 0;
                while (reader_.read_block(block, offset)) {
                    Core::check_user_break();
                    if (offset != written) {
                        throw ArchiveError("Unexpected data offset in " + Core::repr(name));
                    }
                    if (static_cast<std::int64_t>(block.size()) > limit - written) {
                        throw too_large(name, "more than " + std::to_string(limit), limit);
                    }
                    out.write(block);
                    written += static_cast<std::int64_t>(block.size());
                }
                commits.commit(std::move(out), member_mtime(entry),
                               [ended, failed, shown, written](const std::exception_ptr& error) {
                                   if (error) {
                                       failed(shown, error);
                                   } else {
                                       ended(written);
                                   }
                               });
            } else {
                throw ArchiveError("Refusing to extract " + Core::repr(name) +
                                   ": not a regular file or directory");
            }
        } catch (const FlushError&) {
            throw;  // the disk failed: the pass ends
        } catch (const Core::Error&) {
            // The archive cannot be read on: the whole extraction fails.
            if (reader_.broken()) throw;
            commits.report_now(
                std::current_exception(),
                [failed, shown](const std::exception_ptr& error) { failed(shown, error); });
        }
    }
    commits.finish();
    // The names durable before anyone is told that the files are in place:
    // the caller waits for it once it has checked them again.
    PendingSync durable = destination.start_sync();
    callback.report_postprocess();
    return durable;
}

}  // namespace zazodeverovev::impl
