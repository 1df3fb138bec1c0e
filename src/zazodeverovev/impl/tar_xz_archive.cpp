#include "zazodeverovev/impl/tar_xz_archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "Core/user_break.hpp"
#include "zazodeverovev/impl/output_file.hpp"

namespace zazodeverovev::impl {

namespace {

using Core::FileTools::RelPath;
using Entry = FileInfos::value_type;

/// The relative path a member's name stands for; absent for absolute and
/// empty names, which match nothing.
std::optional<RelPath> member_path(archive_entry* entry) {
    try {
        RelPath path(ArchiveReader::member_name(entry));
        if (path.empty()) return std::nullopt;
        return path;
    } catch (const Core::ValueError&) {
        return std::nullopt;
    }
}

/// Why a member cannot be extracted as a file; absent for a regular file.
std::optional<std::string> not_a_file(archive_entry* entry) {
    if (const char* target = archive_entry_hardlink(entry)) {
        return std::string("the archive member is a hard link to '") + target + "'; only regular files are extracted";
    }
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            return std::nullopt;
        case AE_IFDIR:
            return "the archive member is a directory, not a regular file";
        case AE_IFLNK:
            return std::string("the archive member is a symbolic link to '") +
                   (archive_entry_symlink(entry) ? archive_entry_symlink(entry) : "") +
                   "'; only regular files are extracted";
        default:
            return "the archive member is not a regular file";
    }
}

void write_zeros(OutputFile& out, std::int64_t count) {
    static const std::array<std::byte, 65536> zeros{};
    while (count > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, zeros.size()));
        out.write({zeros.data(), n});
        count -= static_cast<std::int64_t>(n);
    }
}

/// Writes the current member's data to its file and puts it in place.
void write_member(ArchiveReader& reader, archive_entry* entry, const std::filesystem::path& dest_dir,
                  const Entry& wanted) {
    OutputFile out(dest_dir, wanted.first, static_cast<unsigned>(archive_entry_perm(entry)) | 0600);
    std::span<const std::byte> block;
    std::int64_t offset = 0;
    std::int64_t written = 0;
    while (reader.read_block(block, offset)) {
        Core::check_user_break();
        if (offset > written) write_zeros(out, offset - written);
        out.write(block);
        written = offset + static_cast<std::int64_t>(block.size());
    }
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > written) {
        write_zeros(out, archive_entry_size(entry) - written);
    }
    out.commit(wanted.second.mtime);
}

}  // namespace

TarXzArchive::TarXzArchive(const std::filesystem::path& file) : reader_(file, ArchiveReader::Format::TarXz) {}

void TarXzArchive::extract(const FileInfos& wanted, const std::filesystem::path& dest_dir, const FileDone& done) {
    std::unordered_map<RelPath, const Entry*> pending;
    std::vector<const Entry*> refused;
    for (const Entry& e : wanted) {
        if (contained_path(e.first)) {
            pending.emplace(e.first, &e);
        } else {
            refused.push_back(&e);
        }
    }
    std::exception_ptr broken;
    while (!pending.empty()) {
        Core::check_user_break();
        archive_entry* entry = nullptr;
        try {
            entry = reader_.next();
        } catch (const ArchiveError&) {
            broken = std::current_exception();
            break;
        }
        if (!entry) break;
        const auto path = member_path(entry);
        if (!path) continue;
        const auto it = pending.find(*path);
        if (it == pending.end()) continue;
        const Entry& target = *it->second;
        pending.erase(it);

        std::exception_ptr error;
        if (auto reason = not_a_file(entry)) {
            error = std::make_exception_ptr(Core::Error(*reason));
        } else {
            try {
                write_member(reader_, entry, dest_dir, target);
            } catch (const Core::Error&) {
                error = std::current_exception();
            }
        }
        done(target.first, target.second, error);
        if (reader_.broken()) {
            broken = error;
            break;
        }
    }

    for (const Entry* e : refused) {
        done(e->first, e->second,
             std::make_exception_ptr(Core::ValueError(Core::repr(e->first.str()) +
                                                      " lies outside the destination directory")));
    }
    for (const Entry& e : wanted) {
        if (!pending.count(e.first)) continue;
        done(e.first, e.second,
             broken ? broken
                    : std::make_exception_ptr(Core::KeyError("no member " + Core::repr(e.first.str()) +
                                                             " in the archive")));
    }
}

}  // namespace zazodeverovev::impl
