/*
 * Collects the files to pack, either by walking a directory or by reading a list, and writes
 * nothing itself. The walk sorts what it meets into files, left-out entries and links that lead
 * outside; these links are gathered until the walk ends, so that one failure can name several.
 * Containment is judged on resolved paths, so links in the way to the source or output directory
 * do not mislead it. The list reader instead follows links wherever they lead and stops at the
 * first bad entry.
 */
#include "tools/pack/source_files.hpp"

#include <algorithm>
#include <optional>
#include <system_error>

#include "Core/Platform/path_text.hpp"
#include "Core/UserError.hpp"
#include "Core/error.hpp"
#include "Core/resources.hpp"
#include "Core/value.hpp"
#include "zazodeverovev/impl/output_file.hpp"
#include "zazodeverovev/impl/utils.hpp"

namespace tools::pack {

namespace {

namespace fs = std::filesystem;
using Core::FileTools::PathPart;
using Core::FileTools::RelPath;

/// The most lines of names in a failure message.
constexpr std::size_t MAX_LINES = 20;

/// What a file of that type is, in a reason.
std::string kind_of(fs::file_type type) {
    // The directory case serves followed links and list entries; the walk descends into real
    // directories instead of naming them.
    switch (type) {
        case fs::file_type::directory:
            return "a directory";
        case fs::file_type::fifo:
            return "a named pipe";
        case fs::file_type::socket:
            return "a socket";
        case fs::file_type::character:
            return "a character device";
        case fs::file_type::block:
            return "a block device";
        default:
            return "neither a regular file nor a directory";
    }
}

/// Whether the absolute, normal path `path` is `dir` or lies below it.
bool lies_in(const fs::path& path, const fs::path& dir) {
    // This compares path text without touching the disk, hence the need for resolved paths.
    // Against "/a", "/a/b" gives "b" and lies inside, "/x" gives "../x" and does not, and "/a"
    // itself gives "." and counts as inside. The result is empty when no relative path exists, as
    // between two Windows drives.
    const fs::path rel = path.lexically_relative(dir);
    return !rel.empty() && *rel.begin() != "..";
}

// Serves one walk: construct it, call `walk` on the root with an empty package path, then call
// `take` once, as that moves the result out.
class DirectoryWalk {
  public:
    DirectoryWalk(const fs::path& root, const fs::path& out_dir)
        : root_(root), real_root_(fs::canonical(root)) {
        std::error_code ec;
        // `canonical` throws for a missing path, and the output directory may not have been made
        // yet. The optional then stays empty, which compares unequal to the root below.
        if (fs::is_directory(out_dir, ec)) real_out_dir_ = fs::canonical(out_dir);
        if (real_out_dir_ == real_root_) {
            throw Core::UserError("The output directory " + Core::Platform::path_text(out_dir) +
                                  " is the source directory: the packer would pack what it "
                                  "wrote before; choose another output directory");
        }
    }

    /// Walks the directory `dir`, whose path in the package is `rel`.
    void walk(const fs::path& dir, const RelPath& rel) {
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        // An error ends the loop just as the last entry does, so `ec` is tested afterwards to tell
        // them apart. The iterator is gone before any recursion, so deep trees do not hold a
        // directory open per level.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        if (ec) throw Core::OSError::from_errno(ec.value(), Core::Platform::path_text(dir));
        // Directory iteration has no specified order; sorting makes the member order repeatable.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.path().filename() < b.path().filename();
        });
        for (const fs::directory_entry& entry : entries) {
            const RelPath name = rel / PathPart(Core::Platform::path_text(entry.path().filename()));
            // The link itself is examined, not its target. Otherwise a link to a parent directory
            // would look like a directory and could be walked round and round.
            const fs::file_status own = entry.symlink_status(ec);
            if (ec) throw Core::OSError::from_errno(ec.value(), Core::Platform::path_text(entry));
            if (fs::is_symlink(own)) {
                link(entry.path(), name);
            } else if (fs::is_directory(own)) {
                // Equality is enough, as skipping the directory here also skips what it holds.
                if (real_out_dir_ && fs::canonical(entry.path()) == *real_out_dir_) {
                    found_.left_out.push_back({name, "the output directory"});
                } else {
                    // Directories are not recorded themselves, so an empty one leaves no trace in
                    // the result.
                    walk(entry.path(), name);
                }
            } else if (fs::is_regular_file(own)) {
                found_.files.push_back({entry.path(), name});
            } else {
                found_.left_out.push_back({name, kind_of(own.type())});
            }
        }
    }

    SourceFiles take() {
        if (!outside_.empty()) {
            throw Core::UserError(zazodeverovev::impl::format_in_lines(
                "Cannot pack symbolic links that lead outside " + Core::Platform::path_text(root_) +
                    ":",
                outside_, ":", MAX_LINES, "link"));
        }
        return std::move(found_);
    }

  private:
    void link(const fs::path& path, const RelPath& name) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        const std::string shown =
            zazodeverovev::impl::shown_name(name.str()) + " -> " +
            zazodeverovev::impl::shown_name(Core::Platform::path_text(target));
        const fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) {
            // Dangling (or a loop): where it points, as far as that exists.
            const fs::path pointed = fs::weakly_canonical(
                target.is_absolute() ? target : path.parent_path() / target, ec);
            if (!ec && !lies_in(pointed, real_root_)) {
                outside_.push_back(shown);
            } else {
                found_.left_out.push_back({name, "a symbolic link to " +
                                                     Core::repr(Core::Platform::path_text(target)) +
                                                     ", which does not exist"});
            }
            return;
        }
        const fs::path real = fs::canonical(path);
        // Tested before the kind of target, so a link to a directory outside is refused, not
        // merely left out.
        if (!lies_in(real, real_root_)) {
            outside_.push_back(shown);
        } else if (real_out_dir_ && lies_in(real, *real_out_dir_)) {
            found_.left_out.push_back({name, "a symbolic link into the output directory"});
        } else if (fs::is_regular_file(status)) {
            // Content is read from the resolved file, while the name stays that of the link.
            found_.files.push_back({real, name});
        } else {
            found_.left_out.push_back({name, "a symbolic link to " + kind_of(status.type())});
        }
    }

    fs::path root_, real_root_;
    std::optional<fs::path> real_out_dir_;
    SourceFiles found_;
    std::vector<std::string> outside_;
};

}  // namespace

SourceFiles gather_source_directory(const fs::path& root, const fs::path& out_dir) {
    DirectoryWalk walk(root, out_dir);
    walk.walk(root, RelPath());
    return walk.take();
}

SourceFiles read_source_list(const fs::path& toc_file) {
    SourceFiles found;
    for (const Core::resources::TocEntry& e : Core::resources::read_toc_file(toc_file)) {
        const std::string source = Core::Platform::path_text(e.source);
        // Empty for a directory that climbs out of the package; otherwise the path to join the
        // file name to.
        const auto dir = zazodeverovev::impl::contained_path(e.dest_dir);
        if (!dir) {
            throw Core::UserError("Cannot pack " + source + " into " +
                                  Core::repr(e.dest_dir.str()) +
                                  ": that directory lies outside the package");
        }
        std::error_code ec;
        const fs::file_status status = fs::status(e.source, ec);
        // Missing files are handled first because `kind_of` has no case for them.
        if (!fs::exists(status))
            throw Core::UserError("Cannot pack " + source + ": it does not exist");
        if (!fs::is_regular_file(status)) {
            throw Core::UserError("Cannot pack " + source + ": it is " + kind_of(status.type()) +
                                  ", not a regular file");
        }
        // The file name comes from the path as listed, not from a link's target: "build/app.dll"
        // for directory "lib" becomes "lib/app.dll". Two entries may give the same name here;
        // `members_of` refuses that later.
        found.files.push_back(
            {e.source, *dir / PathPart(Core::Platform::path_text(e.source.filename()))});
    }
    return found;
}

}  // namespace tools::pack
