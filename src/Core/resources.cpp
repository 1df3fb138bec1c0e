/*
 * Locates the program's directory and handles lists of files to ship. A list is gathered by a
 * recursive, name-sorted walk with a wildcard filter, can be moved under another directory, and is
 * stored as JSON and read back. Failures to open, read or write are thrown as OSError, and JSON of
 * the wrong shape as ValueError.
 */
#include "Core/resources.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "Core/json.hpp"
#include "Core/process_arguments.hpp"

namespace Core::resources {

namespace {

/// One character class "[...]" at `p` (just after "["); gives whether `c`
/// is in it and moves `p` past the "]". Absent when the class is not closed
/// (then "[" stands for itself).
std::optional<bool> match_class(std::string_view pattern, std::size_t& p, char c) {
    // Works on a copy of the position, so `p` stays unchanged when no closing bracket is found.
    std::size_t i = p;
    const bool negate = i < pattern.size() && pattern[i] == '!';
    if (negate) ++i;
    bool found = false;
    bool first = true;
    for (; i < pattern.size(); ++i) {
        // A "]" in first place, also after "!", is a member and not the end: "[]a]" matches "]" or
        // "a". The scan goes on after a hit because the end of the class must still be found.
        if (pattern[i] == ']' && !first) {
            p = i + 1;
            return found != negate;
        }
        first = false;
        // A "-" makes a range only between two members, so in "[a-]" it stands for itself.
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            found = found || (pattern[i] <= c && c <= pattern[i + 2]);
            i += 2;
        } else {
            found = found || pattern[i] == c;
        }
    }
    return std::nullopt;
}

void gather(const std::filesystem::path& root, const std::filesystem::path& dir,
            std::string_view pattern, Toc& toc) {
    std::error_code ec;
    std::vector<std::filesystem::directory_entry> entries;
    // The whole directory is read before any descent, so that entries can be sorted and no
    // directory stays open during the recursion. An error ends the loop and is thrown below, so an
    // unreadable subdirectory fails the whole walk.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(*it);
    }
    if (ec) throw OSError::from_errno(ec.value(), Platform::path_text(dir));
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const auto& entry : entries) {
        // The pattern is not applied to directories. A link to a directory fails both this test
        // and the next one and is skipped, which also avoids endless cycles; a link to a regular
        // file is listed, since that test follows links.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            gather(root, entry.path(), pattern, toc);
        } else if (entry.is_regular_file(ec) &&
                   wildcard_match(pattern, Platform::path_text(entry.path().filename()))) {
            toc.push_back({entry.path(), FileTools::RelPath(dir, FileTools::RelativeTo{root})});
        }
    }
}

[[noreturn]] void not_a_toc(const std::filesystem::path& toc_file, std::string_view why) {
    throw ValueError("Not a list of files to ship: '" + Platform::path_text(toc_file) +
                     "': " + std::string(why));
}

}  // namespace

std::filesystem::path get_program_dir() {
    std::filesystem::path program = process_program_path();
    // A bare "tool" has no parent path and needs the fallback, while "bin/tool" gives "bin".
    if (!program.has_parent_path()) program = detail::running_executable();
    return program.parent_path();
}

std::filesystem::path get_resource_path(std::string_view name) {
    return get_program_dir() / Platform::path_from_text(name);
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
    // Iterative matching with one backtracking point for the last "*".
    std::size_t p = 0, n = 0;
    std::size_t star_p = std::string_view::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char pc = pattern[p];
            if (pc == '*') {
                // Remembers the position after the star and lets it match nothing at first. A
                // later star replaces this point, as lengthening an earlier one could not help any
                // more.
                star_p = ++p;
                star_n = n;
                continue;
            }
            if (pc == '?') {
                ++p;
                ++n;
                continue;
            }
            if (pc == '[') {
                // A copy again, so that `p` moves only on a match. A closed class without the
                // character falls through to the backtracking below; an unclosed one compares "["
                // literally.
                std::size_t q = p + 1;
                if (auto in = match_class(pattern, q, name[n])) {
                    if (*in) {
                        p = q;
                        ++n;
                        continue;
                    }
                } else if (name[n] == '[') {
                    ++p;
                    ++n;
                    continue;
                }
            } else if (pc == name[n]) {
                ++p;
                ++n;
                continue;
            }
        }
        if (star_p == std::string_view::npos) return false;
        // The last star takes one more character and matching resumes after it. For "*.dll" on
        // "a.dll.dll" the pattern is used up at the first ".dll" with text left, so the star grows
        // until it covers "a.dll".
        p = star_p;
        n = ++star_n;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so whatever remains besides stars means no match: "a?" fails on
    // "a".
    return p == pattern.size();
}

Toc gather_files(const std::filesystem::path& root_dir, std::string_view pattern) {
    Toc toc;
    // The first argument stays the base for relative directories while the second changes with the
    // descent.
    gather(root_dir, root_dir, pattern, toc);
    return toc;
}

Toc files_placed_in(const Toc& files, const FileTools::RelPath& out_bin_rel_dir) {
    Toc placed;
    placed.reserve(files.size());
    // Order and source paths are kept; "bin" placed in "pkg" becomes "pkg/bin".
    for (const TocEntry& e : files) placed.push_back({e.source, out_bin_rel_dir / e.dest_dir});
    return placed;
}

void write_toc_file(const Toc& toc, const std::filesystem::path& toc_file) {
    Sequence items;
    for (const TocEntry& e : toc)
        items.push_back(Sequence{Platform::path_text(e.source), e.dest_dir.str()});
    std::ofstream out(toc_file, std::ios::trunc);
    if (!out) throw OSError::from_errno(errno ? errno : EIO, Platform::path_text(toc_file));
    json::dump(items, out);
    // Closed before the check, because buffered text may reach the disk only now and a failure
    // such as a full disk would otherwise go unseen. EIO stands in when errno holds no reason.
    out.close();
    if (out.fail()) throw OSError::from_errno(errno ? errno : EIO, Platform::path_text(toc_file));
}

Toc read_toc_file(const std::filesystem::path& toc_file) {
    std::ifstream in(toc_file);
    if (!in) throw OSError::from_errno(errno ? errno : EIO, Platform::path_text(toc_file));
    const Value data = json::load(in);
    if (!data.is_sequence()) not_a_toc(toc_file, "expected an array");
    Toc toc;
    for (const Value& item : data.as_sequence()) {
        // The order matters: the type and size are checked before the two elements are accessed.
        // One bad entry rejects the whole file, while an empty array gives an empty list.
        if (!item.is_sequence() || item.as_sequence().size() != 2 ||
            !item.as_sequence()[0].is_text() || !item.as_sequence()[1].is_text()) {
            not_a_toc(toc_file,
                      "expected [source path, directory] pairs of texts, got " + repr(item));
        }
        toc.push_back({Platform::path_from_text(item.as_sequence()[0].as_text()),
                       FileTools::RelPath(item.as_sequence()[1].as_text())});
    }
    return toc;
}

}  // namespace Core::resources
