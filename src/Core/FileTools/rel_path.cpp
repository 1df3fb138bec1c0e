/*
 * Parses path texts by string work alone and stores what is left as a relative path. The text of a
 * part goes through the splitter of its flavour into drive, root and rest; `join` folds these into
 * one `PurePath`, which the protected `RelPath` constructor either rejects as anchored or cuts
 * down by a base. The result is kept as one "/"-joined text, with a lower-cased copy beside it for
 * Windows. Equality, order and hash read whichever of the two `keys` picks, so code that changes
 * the text must renew the copy.
 */
#include "Core/FileTools/rel_path.hpp"

#include <utf8proc.h>

#include <algorithm>

#include "Core/TextTools/utf8.hpp"
#include "Core/error.hpp"

namespace Core::FileTools {

namespace {

/// A path of one flavour split into anchor and components, as the flavour's
/// rules read it.
struct PurePath {
    // Empty for POSIX; for Windows "C:" or a share or device prefix such as \\srv\sh, held with
    // backslashes.
    std::string drive;
    // Empty, one backslash, "/" or "//".
    std::string root;
    std::vector<std::string> parts;

    // A drive alone is enough: "C:x" has no root, yet counts as anchored and cannot become a
    // relative path.
    bool anchored() const noexcept { return !drive.empty() || !root.empty(); }
};

// Views into the text handed to the splitter, so that text must outlive them; `join` copies what
// it keeps before its local text goes.
struct Split {
    std::string_view drive, root, rel;
};

char separator(PathFlavour flavour) { return flavour == PathFlavour::Windows ? '\\' : '/'; }

/// Lower-cased text, code point by code point; bytes that are not UTF-8 stay.
std::string fold_case(std::string_view text) {
    // The mapping is one code point to one code point, not full case folding, so "ß" does not
    // match "ss" here.
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const auto [cp, len] = TextTools::decode_utf8(text, pos);
        if (cp < 0) {
            out += text[pos];
        } else {
            TextTools::append_utf8(out, static_cast<char32_t>(utf8proc_tolower(cp)));
        }
        pos += len;
    }
    return out;
}

Split split_root_posix(std::string_view p) {
    // POSIX has no drives, so the first field stays empty in all three results.
    if (p.empty() || p[0] != '/') return {{}, {}, p};
    // Exactly two leading slashes are kept as the root; one or three and more
    // give "/".
    if (p.size() >= 2 && p[1] == '/' && (p.size() == 2 || p[2] != '/')) {
        // "//a/b" gives root "//" and rest "a/b".
        return {{}, p.substr(0, 2), p.substr(2)};
    }
    // "///a" gives root "/" and rest "//a"; the empty components this leaves are dropped by
    // `append_components`.
    return {{}, p.substr(0, 1), p.substr(1)};
}

/// `p` uses backslashes only.
Split split_root_windows(std::string_view p) {
    constexpr std::string_view unc_prefix = "\\\\?\\UNC\\";
    if (p.starts_with('\\')) {
        if (p.size() >= 2 && p[1] == '\\') {
            // UNC drives (\\server\share, \\?\UNC\server\share) and device
            // drives (\\.\device, \\?\device).
            size_t start = 2;
            if (p.size() >= unc_prefix.size() &&
                fold_case(p.substr(0, unc_prefix.size())) == fold_case(unc_prefix)) {
                // Skips the 8 characters of the prefix, so that the two searches below pass over
                // server and share instead of "?" and "UNC".
                start = unc_prefix.size();
            }
            size_t index = p.find('\\', start);
            // With fewer than two further separators the whole text is the drive and has no root
            // yet; `add_root_to_share_drive` may supply one after joining.
            if (index == std::string_view::npos) return {p, {}, {}};
            size_t index2 = p.find('\\', index + 1);
            if (index2 == std::string_view::npos) return {p, {}, {}};
            // For \\srv\sh\x the separators are found at 5 and 8, which gives drive \\srv\sh, a
            // root of one backslash and rest "x".
            return {p.substr(0, index2), p.substr(index2, 1), p.substr(index2 + 1)};
        }
        return {{}, p.substr(0, 1), p.substr(1)};
    }
    if (p.size() >= 2 && p[1] == ':') {
        // "C:\x" has drive and root, while "C:x" has the drive alone. This difference decides in
        // `join` whether earlier components survive.
        if (p.size() >= 3 && p[2] == '\\') return {p.substr(0, 2), p.substr(2, 1), p.substr(3)};
        return {p.substr(0, 2), {}, p.substr(2)};
    }
    return {{}, {}, p};
}

// Adds a and b for "a//./b/". A ".." is kept as a component like any other, since nothing here
// resolves it.
void append_components(std::vector<std::string>& parts, std::string_view rel, char sep) {
    size_t pos = 0;
    // The bound includes the size, so an empty text runs once and yields an empty component that
    // is dropped; `end + 1` then passes the size and ends the loop.
    while (pos <= rel.size()) {
        size_t end = rel.find(sep, pos);
        if (end == std::string_view::npos) end = rel.size();
        std::string_view component = rel.substr(pos, end - pos);
        if (!component.empty() && component != ".") parts.emplace_back(component);
        pos = end + 1;
    }
}

/// A share drive without root (\\srv\sh) still has one.
void add_root_to_share_drive(PurePath& p) {
    // Drives with a letter, such as "C:", must stay without root, because "C:x" and "C:\x" are
    // different paths.
    if (!p.root.empty() || !p.drive.starts_with('\\') || p.drive.ends_with('\\')) return;
    std::vector<std::string_view> pieces;
    std::string_view d = p.drive;
    for (size_t pos = 0;;) {
        size_t end = d.find('\\', pos);
        pieces.push_back(d.substr(pos, end == std::string_view::npos ? d.npos : end - pos));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    // \\srv\sh splits into "", "", "srv", "sh", which is 4 pieces; \\?\UNC\srv\sh gives 6. A
    // device such as \\.\dev also has 4 pieces, so the third one is tested to leave it without a
    // root.
    const bool server_share =
        pieces.size() == 4 && !pieces[2].empty() && pieces[2] != "?" && pieces[2] != ".";
    if (server_share || pieces.size() == 6) p.root = "\\";
}

/// Joins the parts into one pure path by the flavour's rules: a part with a
/// root starts over (keeping an earlier drive when it has none), a part with
/// another drive starts over, anything else is appended.
PurePath join(PathFlavour flavour, std::span<const PathPart> parts) {
    const bool windows = flavour == PathFlavour::Windows;
    const char sep = separator(flavour);
    PurePath result;
    for (const PathPart& part : parts) {
        std::string text = part.text();
        // An empty part adds nothing and does not disturb the drive or root gathered so far.
        if (text.empty()) continue;
        // Must come before the split, because `split_root_windows` and the separator used below
        // know backslashes only.
        if (windows) std::replace(text.begin(), text.end(), '/', '\\');
        Split s = windows ? split_root_windows(text) : split_root_posix(text);
        if (!s.root.empty()) {
            // After "C:\a" the part "\b" has a root but no drive, so "C:" stays and the result is
            // "C:\b".
            if (!s.drive.empty() || result.drive.empty()) result.drive = s.drive;
            result.root = s.root;
            result.parts.clear();
        } else if (!s.drive.empty() && s.drive != result.drive) {
            // "C:\a" followed by "c:b" is the same drive in another spelling, so root and
            // components stay and the result is "c:\a\b". "D:b" instead clears both and leaves
            // "D:b".
            if (fold_case(s.drive) != fold_case(result.drive)) {
                result.root.clear();
                result.parts.clear();
            }
            result.drive = s.drive;
        }
        append_components(result.parts, s.rel, sep);
    }
    // Done once all parts are in, so that \\srv\sh joined with "x" keeps the share as drive and
    // gains the root between them.
    if (windows) add_root_to_share_drive(result);
    return result;
}

/// Calls `f` with each component of a text of components joined by "/".
template <class F>
void for_each_component(std::string_view text, F&& f) {
    // An empty text makes no call, so the empty path has no components rather than one empty
    // component.
    while (!text.empty()) {
        const std::size_t slash = text.find('/');
        f(text.substr(0, slash));
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    }
}

// `text` is a prefix put straight before the first component with no separator, so "/" with a and
// b gives "/a/b".
std::string join_components(const std::vector<std::string>& parts, std::string text = {}) {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += '/';
        text += parts[i];
    }
    return text;
}

// Turns the anchor into slashes and joins everything again by the POSIX rules. For "C:\x" the part
// "C:/" becomes the component "C:", giving "C:/x"; for a share the leading "//" becomes the root.
std::string posix_str(const PurePath& p) {
    std::string anchor = p.drive + p.root;
    std::replace(anchor.begin(), anchor.end(), '\\', '/');
    std::vector<PathPart> posix_parts{PathPart(anchor)};
    for (const std::string& part : p.parts) posix_parts.emplace_back(part);
    PurePath q = join(PathFlavour::Posix, posix_parts);
    if (q.root.empty() && q.parts.empty()) return ".";
    return join_components(q.parts, q.root);
}

/// The components as the flavour compares them: lower-cased for Windows.
std::vector<std::string> component_keys(PathFlavour flavour,
                                        const std::vector<std::string>& parts) {
    // POSIX names differ by letter case, so the components serve as keys unchanged.
    if (flavour != PathFlavour::Windows) return parts;
    std::vector<std::string> keys;
    keys.reserve(parts.size());
    for (const std::string& part : parts) keys.push_back(fold_case(part));
    return keys;
}

std::string anchor_key(PathFlavour flavour, const PurePath& p) {
    std::string anchor = p.drive + p.root;
    return flavour == PathFlavour::Windows ? fold_case(anchor) : anchor;
}

}  // namespace

PathPart::PathPart(const std::filesystem::path& path) {
    // The text keeps the separators of the running system; they are interpreted later, by the
    // flavour of the path being built.
    std::u8string text = path.u8string();
    text_.assign(text.begin(), text.end());
}

// An empty path arrives as ".", which `append_components` drops, so it adds nothing when joined.
PathPart::PathPart(const RelPath& path) : text_(path.str()) {}

PathFlavour native_flavour() noexcept {
#ifdef _WIN32
    return PathFlavour::Windows;
#else
    return PathFlavour::Posix;
#endif
}

RelPath::RelPath() : flavour_(native_flavour()) {}
RelPath::RelPath(const PathPart& part) : RelPath(native_flavour(), {&part, 1}, nullptr) {}
RelPath::RelPath(std::initializer_list<PathPart> parts)
    : RelPath(native_flavour(), parts, nullptr) {}
RelPath::RelPath(std::initializer_list<PathPart> parts, const RelativeTo& relative_to)
    : RelPath(native_flavour(), parts, &relative_to.base) {}
RelPath::RelPath(const PathPart& part, const RelativeTo& relative_to)
    : RelPath(native_flavour(), {&part, 1}, &relative_to.base) {}

// Joins the parts, then either demands an unanchored result (`relative_to` null) or removes the
// base from its front. On Windows "C:\X\A\b" below "c:\x" gives "A/b": keys are compared, but the
// stored letters come from the path.
RelPath::RelPath(PathFlavour flavour, std::span<const PathPart> parts, const PathPart* relative_to)
    : flavour_(flavour) {
    PurePath path = join(flavour, parts);
    std::size_t skip = 0;
    if (relative_to == nullptr) {
        if (path.anchored()) throw ValueError(repr(posix_str(path)) + " is not a relative path");
    } else {
        PurePath base = join(flavour, {relative_to, 1});
        const std::vector<std::string> pk = component_keys(flavour, path.parts);
        const std::vector<std::string> bk = component_keys(flavour, base.parts);
        // The size test must precede `std::equal`, which reads as many keys of the path as the
        // base has. Equal anchors let an absolute path pass when its base is absolute too.
        if (anchor_key(flavour, path) != anchor_key(flavour, base) || bk.size() > pk.size() ||
            !std::equal(bk.begin(), bk.end(), pk.begin())) {
            throw ValueError(repr(posix_str(path)) + " is not in the subpath of " +
                             repr(posix_str(base)));
        }
        skip = bk.size();
    }
    // A path equal to its base leaves nothing to copy and becomes the empty path.
    for (std::size_t i = skip; i < path.parts.size(); ++i) {
        if (i > skip) text_ += '/';
        text_ += path.parts[i];
    }
    // Needs the finished `text_`; for POSIX the copy stays empty and `keys` does not read it.
    if (flavour_ == PathFlavour::Windows) folded_ = fold_case(text_);
}

const std::string& RelPath::keys() const noexcept {
    return flavour_ == PathFlavour::Windows ? folded_ : text_;
}

std::vector<std::string> RelPath::parts() const {
    std::vector<std::string> result;
    for_each_component(text_, [&](std::string_view part) { result.emplace_back(part); });
    return result;
}

std::string RelPath::str() const { return text_.empty() ? "." : text_; }

// Without a slash `rfind` gives npos, and npos + 1 wraps to 0, so the whole text is the name.
std::string RelPath::name() const { return text_.substr(text_.rfind('/') + 1); }

RelPath RelPath::parent() const {
    RelPath result = *this;
    const std::size_t slash = text_.rfind('/');
    result.text_.resize(slash == std::string::npos ? 0 : slash);
    // Folded again instead of cut at `slash`, because lower-casing can change the number of bytes:
    // the Kelvin sign takes three, its lower-case "k" one.
    if (flavour_ == PathFlavour::Windows) result.folded_ = fold_case(result.text_);
    return result;
}

RelPath::operator std::filesystem::path() const {
    std::string text = str();
    // Going through `u8string` makes the library read the bytes as UTF-8 whatever the system's
    // narrow encoding is.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

RelPath operator/(const RelPath& path, const PathPart& part) {
    // Both sides are joined anew under the flavour of `path`, not that of the running system. A
    // rooted part replaces the left side in `join`, and the constructor then throws because the
    // result is anchored.
    const PathPart parts[] = {PathPart(path), part};
    return RelPath(path.flavour_, parts, nullptr);
}

bool operator==(const RelPath& a, const RelPath& b) {
    return a.flavour_ == b.flavour_ && a.keys() == b.keys();
}

// Different flavours order by flavour alone. Within one flavour "a/b" comes before "a-b", although
// "-" is the smaller byte.
std::strong_ordering operator<=>(const RelPath& a, const RelPath& b) {
    if (a.flavour_ != b.flavour_) return a.flavour_ <=> b.flavour_;
    // Component by component: "/" ends a component, so it sorts first.
    const std::string& x = a.keys();
    const std::string& y = b.keys();
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (x[i] == y[i]) continue;
        if (x[i] == '/') return std::strong_ordering::less;
        if (y[i] == '/') return std::strong_ordering::greater;
        // Compared unsigned, so bytes of non-ASCII characters sort after ASCII even where `char`
        // is signed.
        return static_cast<unsigned char>(x[i]) <=> static_cast<unsigned char>(y[i]);
    }
    // One text is a prefix of the other here, so a directory "a" sorts before "a/b".
    return x.size() <=> y.size();
}

size_t RelPath::hash() const noexcept {
    const size_t h = std::hash<int>{}(static_cast<int>(flavour_));
    // Hashes the same text that equality compares, so Windows paths that differ in letter case
    // alone hash alike.
    return h ^ (std::hash<std::string>{}(keys()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// The public constructors of `RelPath` take the running system's flavour, so the derived classes
// cannot inherit them; each one here passes its fixed flavour to the protected constructor.
#define CORE_REL_PATH_FLAVOUR_CONSTRUCTORS(Name, Flavour)                                   \
    Name::Name() : RelPath(Flavour, {}, nullptr) {}                                         \
    Name::Name(const PathPart& part) : RelPath(Flavour, {&part, 1}, nullptr) {}             \
    Name::Name(std::initializer_list<PathPart> parts) : RelPath(Flavour, parts, nullptr) {} \
    Name::Name(std::initializer_list<PathPart> parts, const RelativeTo& relative_to)        \
        : RelPath(Flavour, parts, &relative_to.base) {}                                     \
    Name::Name(const PathPart& part, const RelativeTo& relative_to)                         \
        : RelPath(Flavour, {&part, 1}, &relative_to.base) {}

CORE_REL_PATH_FLAVOUR_CONSTRUCTORS(RelWindowsPath, PathFlavour::Windows)
CORE_REL_PATH_FLAVOUR_CONSTRUCTORS(RelPosixPath, PathFlavour::Posix)

#undef CORE_REL_PATH_FLAVOUR_CONSTRUCTORS

std::filesystem::path operator/(const std::filesystem::path& dir, const RelPath& rel) {
    std::filesystem::path result = dir;
    // The text form of the empty path is ".", which would be appended as a component; the empty
    // string leaves `dir` as it is.
    const std::string text = rel.empty() ? std::string() : rel.str();
    for_each_component(text, [&](std::string_view part) {
        result /= std::filesystem::path(std::u8string(part.begin(), part.end()));
    });
    return result;
}

std::ostream& operator<<(std::ostream& out, const RelPath& path) { return out << path.str(); }

std::string _to_posix_str(std::string_view path, PathFlavour flavour) {
    const PathPart part(path);
    // No `RelPath` is made, so anchored paths are accepted here.
    return posix_str(join(flavour, {&part, 1}));
}

}  // namespace Core::FileTools
