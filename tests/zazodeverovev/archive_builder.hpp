#pragma once
// Archives with exactly the members a test needs (links, "..", absolute
// names), written with libarchive.

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zazodeverovev::test_support {

/// One member: a regular file (content), a directory, a symbolic link
/// (target) or a hard link (target). A file with a `sparse_size` is a
/// sparse file of that size whose content stands at its start and whose
/// rest is a hole (tar only).
struct Member {
    enum Kind { File, Directory, Symlink, Hardlink };
    std::string name;
    std::string content{};
    Kind kind = File;
    std::string target{};
    std::int64_t sparse_size = 0;
};

/// Writes a tar archive compressed with xz (`seven_zip` false) or a 7z
/// archive with the members in order.
inline void write_archive(const std::filesystem::path& file, const std::vector<Member>& members,
                          bool seven_zip = false) {
    archive* a = archive_write_new();
    if (seven_zip) {
        archive_write_set_format_7zip(a);
    } else {
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_xz(a);
        // Fast: tests pack megabytes of random bytes.
        archive_write_set_filter_option(a, "xz", "compression-level", "0");
    }
    if (archive_write_open_filename(a, file.c_str()) != ARCHIVE_OK) {
        throw std::runtime_error(archive_error_string(a));
    }
    for (const Member& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        archive_entry_set_mtime(e, 1600000000, 0);
        switch (m.kind) {
            case Member::File:
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_perm(e, 0644);
                archive_entry_set_size(e, static_cast<la_int64_t>(m.content.size()));
                if (m.sparse_size > 0) {
                    archive_entry_set_size(e, m.sparse_size);
                    archive_entry_sparse_add_entry(e, 0, static_cast<la_int64_t>(m.content.size()));
                }
                break;
            case Member::Directory:
                archive_entry_set_filetype(e, AE_IFDIR);
                archive_entry_set_perm(e, 0755);
                break;
            case Member::Symlink:
                archive_entry_set_filetype(e, AE_IFLNK);
                archive_entry_set_perm(e, 0777);
                archive_entry_set_symlink(e, m.target.c_str());
                break;
            case Member::Hardlink:
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_perm(e, 0644);
                archive_entry_set_hardlink(e, m.target.c_str());
                break;
        }
        if (archive_write_header(a, e) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(a));
        if (m.kind == Member::File && !m.content.empty()) {
            archive_write_data(a, m.content.data(), m.content.size());
        }
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

}  // namespace zazodeverovev::test_support
