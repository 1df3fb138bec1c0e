#include "zazodeverovev/impl/tar_xz_archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/Platform/path_text.hpp"
#include "Core/hashing.hpp"
#include "Core/user_break.hpp"
#include "zazodeverovev/impl/commit_queue.hpp"
#include "zazodeverovev/impl/destination.hpp"
#include "zazodeverovev/impl/logging.hpp"
#include "zazodeverovev/impl/member_index.hpp"
#include "zazodeverovev/impl/output_file.hpp"
#include "zazodeverovev/impl/utils.hpp"

namespace zazodeverovev::impl {

namespace {

using Core::FileTools::RelPath;
using Entry = FileInfos::value_type;

/// Members are decoded from their blocks only while each decoding thread
/// decodes at most this fraction (1/N) of the tar stream: the whole stream
/// costs each of two threads half of it.
constexpr std::uint64_t PARTIAL_DECODING_LIMIT = 2;

const Core::Logging::CallableMsgLoggerAdapter& log() {
    static const auto logger = get_logger("extract");
    return logger;
}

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
        return std::string("the archive member is a hard link to '") + target +
               "'; only regular files are extracted";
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

/// A file being written whose size and digest are taken on the way, and
/// which never grows beyond the size that the manifest gives.
class CheckedOutput {
  public:
    CheckedOutput(Destination& destination, const RelPath& rel_path, unsigned mode,
                  std::int64_t size_limit)
        : out_(destination, rel_path, mode),
          hash_(Core::hashing::new_(HASH_ALGORITHM)),
          limit_(size_limit) {}

    std::int64_t size() const noexcept { return size_; }

    void write(std::span<const std::byte> data) {
        if (static_cast<std::int64_t>(data.size()) > limit_ - size_) {
            throw Core::Error("the archive member has more than " + std::to_string(limit_) +
                              " bytes, the manifest says " + std::to_string(limit_));
        }
        out_.write(data);
        hash_->update(data);
        size_ += static_cast<std::int64_t>(data.size());
    }
    void write_zeros(std::int64_t count) {
        static const std::array<std::byte, 65536> zeros{};
        while (count > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, zeros.size()));
            write({zeros.data(), n});
            count -= static_cast<std::int64_t>(n);
        }
    }
    /// The file, once it is what the manifest describes.
    OutputFile checked(const FileInfo& expected) && {
        if (size_ != expected.size) {
            throw Core::Error("the archive member has " + std::to_string(size_) +
                              " bytes, the manifest says " + std::to_string(expected.size));
        }
        if (const std::string digest = hash_->hexdigest(); digest != expected.hash) {
            throw Core::Error("the archive member's digest is " + digest + ", the manifest says " +
                              expected.hash);
        }
        return std::move(out_);
    }

  private:
    OutputFile out_;
    std::unique_ptr<Core::hashing::HashObject> hash_;
    std::int64_t limit_;
    std::int64_t size_ = 0;
};

/// Writes the current member's data to its file, which it gives once its
/// size and digest are those of the manifest: a damaged archive (whose xz
/// checksum comes only at the end of a block) never replaces a file.
OutputFile write_member(ArchiveReader& reader, archive_entry* entry, Destination& destination,
                        const Entry& wanted) {
    // A member larger than the manifest says (a sparse one may claim
    // terabytes in a few bytes of archive) is refused before anything is
    // written.
    const std::int64_t expected_size = wanted.second.size;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > expected_size) {
        throw Core::Error("the archive member has " + std::to_string(archive_entry_size(entry)) +
                          " bytes, the manifest says " + std::to_string(expected_size));
    }
    CheckedOutput out(destination, wanted.first,
                      static_cast<unsigned>(archive_entry_perm(entry)) | 0600, expected_size);
    std::span<const std::byte> block;
    std::int64_t offset = 0;
    while (reader.read_block(block, offset)) {
        Core::check_user_break();
        if (offset > out.size()) out.write_zeros(offset - out.size());
        out.write(block);
    }
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > out.size()) {
        out.write_zeros(archive_entry_size(entry) - out.size());
    }
    return std::move(out).checked(wanted.second);
}

}  // namespace

TarXzArchive::TarXzArchive(const std::filesystem::path& file)
    : reader_(file, ArchiveReader::Format::TarXz) {}

std::unique_ptr<ArchiveReader> TarXzArchive::partial_reader(const FileRefs& wanted) {
    // A member takes its size in the tar stream (a sparse one may take
    // less): when the sizes alone are beyond the limit, the index is not
    // even read and the whole archive is decoded.
    std::uint64_t wanted_size = 0;
    for (const Entry* e : wanted) wanted_size += static_cast<std::uint64_t>(e->second.size);
    if (wanted_size > reader_.decoded_size() / PARTIAL_DECODING_LIMIT) return nullptr;
    const std::filesystem::path& file = reader_.file();
    const auto index = read_member_index(member_index_file(file));
    if (!index) return nullptr;
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) != index->archive_size || ec) {
        log().debug("The member index of %s belongs to another archive: decoding all of it",
                    Core::Platform::path_text(file));
        return nullptr;
    }
    std::unordered_map<std::string_view, std::size_t> position;
    position.reserve(index->members.size());
    for (std::size_t i = 0; i < index->members.size(); ++i)
        position.emplace(index->members[i].name, i);
    std::vector<XzStream::Range> ranges;
    for (const Entry* e : wanted) {
        const auto it = position.find(e->first.str());
        // A file that the index does not know of may still be in the archive.
        if (it == position.end()) return nullptr;
        const std::size_t i = it->second;
        ranges.push_back({index->members[i].offset, i + 1 < index->members.size()
                                                        ? index->members[i + 1].offset
                                                        : index->tar_size});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& a, const auto& b) { return a.begin < b.begin; });
    std::vector<XzStream::Range> merged;
    std::uint64_t total = 0;
    for (const XzStream::Range& r : ranges) {
        total += r.end - r.begin;
        if (!merged.empty() && r.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, r.end);
        } else {
            merged.push_back(r);
        }
    }
    // Most of the archive is decoded faster whole, in parallel.
    const std::uint64_t limit = index->tar_size / PARTIAL_DECODING_LIMIT;
    if (total > limit) return nullptr;
    try {
        return std::make_unique<ArchiveReader>(file, std::move(merged), limit);
    } catch (const ArchiveError& e) {
        log().debug("%s: decoding all of it", e.what());
        return nullptr;
    }
}

PendingSync TarXzArchive::extract(const FileRefs& wanted, const std::filesystem::path& dest_dir,
                                  const FileDone& done) {
    // The wanted entries by the hash of their path (the paths are not copied).
    std::unordered_multimap<std::size_t, const Entry*> pending;
    std::vector<const Entry*> refused, contained;
    for (const Entry* e : wanted) {
        if (contained_path(e->first)) {
            pending.emplace(e->first.hash(), e);
            contained.push_back(e);
        } else {
            refused.push_back(e);
        }
    }
    auto take_pending = [&](const RelPath& path) -> const Entry* {
        auto [it, end] = pending.equal_range(path.hash());
        for (; it != end; ++it) {
            if (it->second->first == path) {
                const Entry* e = it->second;
                pending.erase(it);
                return e;
            }
        }
        return nullptr;
    };
    Destination destination(dest_dir);
    // Written files are made durable while the next ones are written, then
    // put in place and told in order.
    CommitQueue commits;
    std::exception_ptr broken;
    // Why the pass over parts of the archive left files pending.
    std::string partial_failure;
    // One pass over the members that `reader` gives, until none is pending.
    // A pass over parts of the archive (`partial`) reports no failure: it
    // leaves the file pending for the whole archive.
    auto pass = [&](ArchiveReader& reader, bool partial) {
        broken = nullptr;
        while (!pending.empty()) {
            Core::check_user_break();
            archive_entry* entry = nullptr;
            try {
                entry = reader.next();
            } catch (const ArchiveError&) {
                broken = std::current_exception();
                break;
            }
            if (!entry) break;
            const auto path = member_path(entry);
            if (!path) continue;
            const Entry* target = take_pending(*path);
            if (!target) continue;

            std::exception_ptr error;
            std::optional<OutputFile> file;
            if (auto reason = not_a_file(entry)) {
                error = std::make_exception_ptr(Core::Error(*reason));
            } else {
                try {
                    file.emplace(write_member(reader, entry, destination, *target));
                } catch (const Core::Error&) {
                    error = std::current_exception();
                }
            }
            auto tell = [&done, target](const std::exception_ptr& e) {
                done(target->first, target->second, e);
            };
            if (file) {
                commits.commit(std::move(*file), target->second.mtime, tell);
            } else if (partial) {
                pending.emplace(target->first.hash(), target);
                if (partial_failure.empty()) {
                    partial_failure =
                        shown_name(target->first.str()) + ": " + Core::error_text(error);
                }
            } else {
                commits.report_now(error, tell);
            }
            if (reader.broken()) {
                broken = error;
                break;
            }
        }
    };
    // Only the blocks that hold the wanted members when an index says where
    // they are; then the whole archive, once, for whatever that did not
    // give: an index that lies (a member's range cut short, a header that is
    // not where it says) costs time, never a file.
    if (!pending.empty()) {
        if (const auto partial = partial_reader(contained)) {
            pass(*partial, true);
            if (!pending.empty()) {
                log().debug(
                    "The blocks that the member index of %s points to did not give %s (%s): "
                    "reading the whole archive",
                    Core::Platform::path_text(reader_.file()),
                    std::to_string(pending.size()) + (pending.size() == 1 ? " file" : " files"),
                    !partial_failure.empty() ? partial_failure
                    : broken                 ? Core::error_text(broken)
                                             : std::string("not found there"));
            }
        }
    }
    if (!pending.empty()) pass(reader_, false);
    commits.finish();

    // The names durable before anyone is told that the files are in place:
    // the caller waits for it once it has checked them again.
    PendingSync durable = destination.start_sync();

    for (const Entry* e : refused) {
        done(e->first, e->second,
             std::make_exception_ptr(Core::ValueError(Core::repr(e->first.str()) +
                                                      " lies outside the destination directory")));
    }
    for (const Entry* e : wanted) {
        if (!contained_path(e->first) || !take_pending(e->first)) continue;
        done(e->first, e->second,
             broken ? broken
                    : std::make_exception_ptr(Core::KeyError(
                          "no member " + Core::repr(e->first.str()) + " in the archive")));
    }
    return durable;
}

}  // namespace zazodeverovev::impl
