/*
 * Resolves a path below the destination root and takes its file from a temporary name to the final
 * one. The constructor settles the path, then opens the directory and the temporary file in it.
 * Flushing has to come before renaming, the order that commit keeps, so that the final name stands
 * for data already on disk. An OSError in either step discards the temporary file before an error
 * goes on to the caller.
 */
#include "zazodeverovev/impl/output_file.hpp"

#include <atomic>
#include <charconv>
#include <utility>

#include "Core/FileTools/file_time.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "zazodeverovev/impl/destination.hpp"

namespace zazodeverovev::impl {

namespace {

constexpr std::string_view TEMPORARY_PREFIX = ".vvz-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

/// Whether `text` is a decimal number without sign or leading zero; gives
/// its value in `value`.
bool read_number(std::string_view text, unsigned long& value) {
    // One spelling per number, the one std::to_string writes: "0" and "17" pass, "017" does not.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

namespace detail {

std::string temporary_file_name() {
    static std::atomic<unsigned long> counter{0};
    return std::string(TEMPORARY_PREFIX) + std::to_string(current_process_id()) + "-" +
           std::to_string(++counter) + std::string(TEMPORARY_SUFFIX);
}

bool is_temporary_file_name(std::string_view name) {
    if (!name.starts_with(TEMPORARY_PREFIX) || !name.ends_with(TEMPORARY_SUFFIX)) return false;
    name.remove_prefix(TEMPORARY_PREFIX.size());
    name.remove_suffix(TEMPORARY_SUFFIX.size());
    // For ".vvz-12-3.tmp" the text left is "12-3", split into 12 and 3; "12-3-4" fails because
    // "3-4" is not a number.
    const std::size_t dash = name.find('-');
    unsigned long pid = 0, count = 0;
    return dash != std::string_view::npos && read_number(name.substr(0, dash), pid) &&
           read_number(name.substr(dash + 1), count);
}

}  // namespace detail

std::optional<Core::FileTools::RelPath> contained_path(const Core::FileTools::RelPath& rel) {
    std::vector<std::string> parts;
    const std::vector<std::string> given = rel.parts();
    for (const std::string& part : given) {
        if (part != "..") {
            parts.push_back(part);
        } else if (parts.empty()) {
            // "a/../b" becomes "b", but in "a/../../b" the second ".." finds nothing left to
            // remove.
            return std::nullopt;
        } else {
            parts.pop_back();
        }
    }
    // Each ".." makes the result shorter, so equal sizes mean there was none and rel can be
    // returned as it is.
    if (parts.size() == given.size()) return rel;
    Core::FileTools::RelPath result;
    for (const std::string& part : parts) result = result / Core::FileTools::PathPart(part);
    return result;
}

OutputFile::OutputFile(Destination& destination, const Core::FileTools::RelPath& rel,
                       unsigned mode) {
    const auto inside = contained_path(rel);
    if (!inside)
        throw Core::ValueError(Core::repr(rel.str()) + " lies outside the destination directory");
    if (inside->empty()) throw Core::ValueError(Core::repr(rel.str()) + " names no file");
    dir_ = destination.directory(inside->parent());
    final_ = destination.root() / *inside;
    final_name_ = inside->name();
    // Comes last because it creates the file in dir_ and reports failures under final_.
    open_temporary(mode);
}

OutputFile::~OutputFile() { discard(); }

// The destructor of the other object acts on its temporary name and handle, so both are reset
// here.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : dir_(std::move(other.dir_)),
      final_(std::move(other.final_)),
      final_name_(std::move(other.final_name_)),
      temporary_name_(std::exchange(other.temporary_name_, {})),
      handle_(std::exchange(other.handle_, detail::NO_HANDLE)) {}

// Call it only inside a catch block, where std::current_exception supplies the cause.
Core::OSError OutputFile::discarded_after(const Core::OSError& e) {
    discard();
    return Core::OSError(
        Core::OSError::from_errno(e.error_number(), Core::Platform::path_text(final_)).message(),
        e.error_number(), Core::Platform::path_text(final_), std::current_exception());
}

void OutputFile::make_durable(const std::optional<Core::DateTime>& mtime) {
    try {
        // Set before the flush, so that the new time reaches the disk together with the data.
        if (mtime) set_modification_time(Core::FileTools::utc_datetime_to_time_ns(*mtime));
    } catch (const Core::OSError& e) {
        throw discarded_after(e);
    }
    try {
        flush_data();
    } catch (const Core::OSError& e) {
        discard();
        throw FlushError(e.message(), e.error_number(), e.filename());
    }
}

void OutputFile::rename_into_place() {
    try {
        put_in_place();
    } catch (const Core::OSError& e) {
        throw discarded_after(e);
    }
}

void OutputFile::commit(const std::optional<Core::DateTime>& mtime) {
    make_durable(mtime);
    rename_into_place();
}

}  // namespace zazodeverovev::impl
