#pragma once
/// `RelPath`: a path relative to some directory, as a pure value that never
/// touches the file system. It has neither drive nor root, its components are
/// normalised when it is made, and its text form joins them with "/" on every
/// system, so it can serve as a manifest key and an archive member name.
///
///     RelWindowsPath{"a\\b", "c"}.str();           // "a/b/c"
///     RelPosixPath("a\\b").str();                  // "a\\b" (one component)
///     RelPath({"x/a/b"}, RelativeTo{"x"}).str();   // "a/b"
///     RelWindowsPath("C:\\x");                     // ValueError: 'C:/x' is not a relative path
///
/// `RelWindowsPath` follows the Windows rules (slash and backslash separate,
/// letter case does not count), `RelPosixPath` the POSIX rules, on any system;
/// `RelPath` itself makes paths of the running system's flavour.

#include <compare>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/value.hpp"

namespace Core::FileTools {

class RelPath;

/// One part of a path given to `RelPath`: a text, a file system path or a
/// relative path (its text form).
class PathPart {
  public:
    PathPart(std::string_view text) : text_(text) {}
    PathPart(const char* text) : text_(text) {}
    PathPart(const std::string& text) : text_(text) {}
    PathPart(const std::filesystem::path& path);
    PathPart(const RelPath& path);

    const std::string& text() const noexcept { return text_; }

  private:
    std::string text_;
};

/// The keyword setting `relative_to`: the path is taken below this base.
struct RelativeTo {
    PathPart base;
};

/// The flavour of the running system: Windows on Windows, POSIX elsewhere.
PathFlavour native_flavour() noexcept;

/// A normalised relative path of one flavour.
class RelPath {
  public:
    /// The empty relative path, shown as ".".
    RelPath();
    /// The path made from one part.
    explicit RelPath(const PathPart& part);
    /// The path made from the parts joined by the flavour's rules.
    RelPath(std::initializer_list<PathPart> parts);
    /// The parts joined, taken below `relative_to` (fails with ValueError
    /// when the joined path does not lie below it).
    RelPath(std::initializer_list<PathPart> parts, const RelativeTo& relative_to);
    RelPath(const PathPart& part, const RelativeTo& relative_to);

    PathFlavour flavour() const noexcept { return flavour_; }
    /// The components, letters as given.
    std::vector<std::string> parts() const;
    bool empty() const noexcept { return text_.empty(); }

    /// Text form: the components joined by "/"; "." for the empty path.
    std::string str() const;
    /// The last component; empty for the empty path.
    std::string name() const;
    /// The path without its last component (the empty path stays empty).
    RelPath parent() const;

    /// The file system form: the text form.
    operator std::filesystem::path() const;

    /// This path with `part` appended; fails with ValueError when `part`
    /// carries a drive or root.
    friend RelPath operator/(const RelPath& path, const PathPart& part);
    friend RelPath operator/(const RelPath& path, const RelPath& part) {
        return path / PathPart(part);
    }

    /// Same flavour and same components, without regard to letter case for
    /// the Windows flavour.
    friend bool operator==(const RelPath& a, const RelPath& b);
    friend std::strong_ordering operator<=>(const RelPath& a, const RelPath& b);
    /// Hash consistent with equality.
    size_t hash() const noexcept;

  protected:
    RelPath(PathFlavour flavour, std::span<const PathPart> parts, const PathPart* relative_to);

  private:
    /// The components as the flavour compares them, joined by "/".
    const std::string& keys() const noexcept;

    // The components joined by "/" (no component holds one), so that a path
    // costs one text: manifests hold thousands of them.
    PathFlavour flavour_;
    std::string text_;
    std::string folded_;  // `text_` lower-cased, Windows flavour only
};

/// A relative path with the Windows rules, on any system.
class RelWindowsPath : public RelPath {
  public:
    RelWindowsPath();
    explicit RelWindowsPath(const PathPart& part);
    RelWindowsPath(std::initializer_list<PathPart> parts);
    RelWindowsPath(std::initializer_list<PathPart> parts, const RelativeTo& relative_to);
    RelWindowsPath(const PathPart& part, const RelativeTo& relative_to);
};

/// A relative path with the POSIX rules, on any system.
class RelPosixPath : public RelPath {
  public:
    RelPosixPath();
    explicit RelPosixPath(const PathPart& part);
    RelPosixPath(std::initializer_list<PathPart> parts);
    RelPosixPath(std::initializer_list<PathPart> parts, const RelativeTo& relative_to);
    RelPosixPath(const PathPart& part, const RelativeTo& relative_to);
};

/// The file system path of `rel` below the directory `dir`.
std::filesystem::path operator/(const std::filesystem::path& dir, const RelPath& rel);

/// The text form of a relative path.
inline std::string to_string(const RelPath& path) { return path.str(); }
std::ostream& operator<<(std::ostream& out, const RelPath& path);

/// The forward-slash text of a pure path of the given flavour: backslashes
/// of its anchor (drive and root) turned into "/", its components joined by
/// "/" ("C:\\x\\y" gives "C:/x/y", "\\\\srv\\sh\\x" gives "//srv/sh/x").
std::string _to_posix_str(std::string_view path, PathFlavour flavour);

}  // namespace Core::FileTools

template <>
struct std::hash<Core::FileTools::RelPath> {
    size_t operator()(const Core::FileTools::RelPath& p) const noexcept { return p.hash(); }
};
template <>
struct std::hash<Core::FileTools::RelWindowsPath> : std::hash<Core::FileTools::RelPath> {};
template <>
struct std::hash<Core::FileTools::RelPosixPath> : std::hash<Core::FileTools::RelPath> {};
