/*
 * Walks from an open root directory to a wanted directory one component at a time, keeping the
 * handles of the last walk so that the next one opens only what differs. Writing callers get a
 * directory with missing parts made and old temporary files cleared; checks walk the same way
 * without making anything, then compare size and digest. Both share the kept handles, which change
 * on lookups too and have no lock, so an object serves one thread at a time.
 */
#include "zazodeverovev/impl/destination.hpp"

#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "Core/hashing.hpp"
#include "zazodeverovev/impl/output_file.hpp"

namespace zazodeverovev::impl {

namespace {

using Core::FileTools::PathPart;
using Core::FileTools::RelPath;

/// A file opened for reading, read as a stream of bytes; closed when done.
class OpenFile : public Core::hashing::ByteStream {
  public:
    // Takes over the handle: the destructor closes it, which is why copying is deleted. The path
    // serves only to name the file in failures.
    OpenFile(detail::Handle handle, std::filesystem::path shown)
        : handle_(handle), shown_(std::move(shown)) {}
    ~OpenFile() override { detail::close_file(handle_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    std::size_t read_into(std::span<std::byte> buffer) override {
        return detail::read_file(handle_, buffer, shown_);
    }

  private:
    detail::Handle handle_;
    std::filesystem::path shown_;
};

}  // namespace

Destination::Destination(std::filesystem::path root) : root_(std::move(root)) {}

std::shared_ptr<const detail::DirectoryHandle> Destination::open(const RelPath& rel, bool create) {
    if (!root_handle_) {
        detail::DirectoryHandle root = detail::open_root_directory(root_);
        if (!root) {
            // Nothing is kept for a missing root, so a later call with `create` tries again.
            if (!create) return nullptr;
            std::error_code ec;
            std::filesystem::create_directories(root_, ec);
            if (ec) throw Core::OSError::from_errno(ec.value(), Core::Platform::path_text(root_));
            root = detail::open_root_directory(root_);
            if (!root) throw Core::OSError::from_errno(ENOENT, Core::Platform::path_text(root_));
        }
        root_handle_ = std::make_shared<const detail::DirectoryHandle>(std::move(root));
    }
    const std::vector<std::string> parts = rel.parts();
    // Keep the directories the last way shares with this one; open the rest.
    std::size_t shared = 0;
    while (shared < parts.size() && shared < way_.size() && way_[shared].first == parts[shared])
        ++shared;
    // Handles below the shared part are dropped here, though a caller still holding one keeps it
    // open. After a/b/c, a request for a/b/d/e finds `shared` = 2, keeps a and b, then opens d in
    // b and e in d.
    way_.resize(shared);
    // The path shown in failures, built only when something is opened.
    RelPath walked;
    if (shared < parts.size()) {
        for (std::size_t i = 0; i < shared; ++i) walked = walked / PathPart(parts[i]);
    }
    for (std::size_t i = shared; i < parts.size(); ++i) {
        walked = walked / PathPart(parts[i]);
        const detail::DirectoryHandle& parent = way_.empty() ? *root_handle_ : *way_.back().second;
        detail::DirectoryHandle next =
            detail::open_directory_in(parent, parts[i], create, root_ / walked);
        // The directories opened before the missing one stay in `way_`, which is still a valid
        // chain for the next call.
        if (!next) return nullptr;
        way_.emplace_back(parts[i],
                          std::make_shared<const detail::DirectoryHandle>(std::move(next)));
    }
    return way_.empty() ? root_handle_ : way_.back().second;
}

std::shared_ptr<const detail::DirectoryHandle> Destination::directory(const RelPath& rel) {
    const auto inside = contained_path(rel);
    if (!inside)
        throw Core::ValueError(Core::repr(rel.str()) + " lies outside the destination directory");
    auto dir = open(*inside, true);
    // `insert` reports true only for a path not seen before, so the clearing runs once per
    // directory. Repeating it on later calls could hit temporary files that this pass has since
    // made there.
    if (cleared_.insert(inside->str()).second) detail::remove_stale_temporary_files(*dir);
    return dir;
}

bool Destination::is_in_place(const RelPath& rel, const FileInfo& expected) {
    auto buffer = std::make_unique_for_overwrite<std::byte[]>(Core::hashing::READ_BUFFER_SIZE);
    return is_in_place(rel, expected, {buffer.get(), Core::hashing::READ_BUFFER_SIZE});
}

bool Destination::is_in_place(const RelPath& rel, const FileInfo& expected,
                              std::span<std::byte> buffer) {
    const auto inside = contained_path(rel);
    // An empty path means the root itself, which cannot be a file in place.
    if (!inside || inside->empty()) return false;
    std::shared_ptr<const detail::DirectoryHandle> dir;
    try {
        dir = open(inside->parent(), false);
    } catch (const Core::OSError&) {
        return false;  // a link or a file on the way
    }
    if (!dir) return false;
    std::int64_t size = 0;
    const auto handle = detail::open_regular_file_in(*dir, inside->name(), size);
    if (!handle) return false;
    // Owns the handle from here on, so each return below closes it, the size mismatch included.
    OpenFile file(*handle, root_ / *inside);
    // The cheap test comes first: a file of another size is rejected without reading its content.
    if (size != expected.size) return false;
    auto hash = Core::hashing::new_(HASH_ALGORITHM);
    try {
        Core::hashing::update_hash_with_stream(*hash, file, buffer);
    } catch (const Core::OSError&) {
        // An unreadable file is not in place; writing it anew may mend it.
        return false;
    }
    return hash->hexdigest() == expected.hash;
}

PendingSync Destination::start_sync() {
    // A root never opened had nothing written below it. The thread keeps the
    // root open, since the destination may go first.
    if (!root_handle_) return {};
    // The lambda holds its own share of the root handle and a copy of the path, and touches no
    // member of this object.
    return PendingSync(
        [root = root_handle_, shown = root_] { detail::sync_file_system(*root, shown); });
}

}  // namespace zazodeverovev::impl
