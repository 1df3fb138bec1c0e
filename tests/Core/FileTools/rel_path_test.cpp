/*
 * Runs tables of path spellings through relative paths of two flavours: Windows, which splits at
 * backslashes and ignores case, and Posix, which does neither. The helpers `make` and
 * `make_relative` turn a row's flavour into the matching class and hand back a plain `RelPath`, so
 * one loop can serve both flavours. The rows then check text, components, equality, hash and
 * order, and later tests join paths, go up to parents and append to a directory. Refused input
 * must end in a `ValueError` whose message is compared in full.
 */
#include "Core/FileTools/rel_path.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include "Core/error.hpp"

namespace Core::FileTools {
namespace {

using Parts = std::vector<std::string>;

/// A path of the flavour made from up to three parts, as a caller writes it.
RelPath make(PathFlavour flavour, const Parts& p) {
    // The flavour is known only at run time while the classes are types, so the switch is written
    // once as a template and called with either class. The stated return type `RelPath` gives both
    // branches of the conditional below the same type.
    auto build = [&]<class P>() -> RelPath {
        // Each count reaches a different constructor form: no argument, a single part, or a braced
        // list. The last branch reads exactly three parts, so a row with a fourth would lose it
        // silently.
        switch (p.size()) {
            case 0:
                return P();
            case 1:
                return P(p[0]);
            case 2:
                return P{p[0], p[1]};
            default:
                return P{p[0], p[1], p[2]};
        }
    };
    return flavour == PathFlavour::Windows ? build.operator()<RelWindowsPath>()
                                           : build.operator()<RelPosixPath>();
}

// `RelativeTo` marks the base, so that it is not taken for a further part to join.
RelPath make_relative(PathFlavour flavour, const std::string& path, const std::string& base) {
    if (flavour == PathFlavour::Windows) return RelWindowsPath(path, RelativeTo{base});
    return RelPosixPath(path, RelativeTo{base});
}

std::string flavour_name(PathFlavour f) { return f == PathFlavour::Windows ? "Windows" : "Posix"; }

constexpr PathFlavour Win = PathFlavour::Windows;
constexpr PathFlavour Posix = PathFlavour::Posix;

TEST(RelPathTest, NormalisesAndShowsWithSlashes) {
    struct Case {
        PathFlavour flavour;
        Parts parts;
        std::string text;
        Parts components;
    };
    // Empty and "." components go while ".." stays: `a\\b\.\` becomes "a/b" under Windows, but
    // "a/../b" keeps its three components. Input with nothing left has an empty component list,
    // yet shows as ".".
    const Case cases[] = {
        {Posix, {"a/./b//c/"}, "a/b/c", {"a", "b", "c"}},
        {Win, {"a/./b//c/"}, "a/b/c", {"a", "b", "c"}},
        {Posix, {"a", "b/c", "d"}, "a/b/c/d", {"a", "b", "c", "d"}},
        {Win, {"a", "b\\c", "d"}, "a/b/c/d", {"a", "b", "c", "d"}},
        {Win, {"a\\b"}, "a/b", {"a", "b"}},
        {Posix, {"a\\b"}, "a\\b", {"a\\b"}},
        {Win, {"a\\\\b\\.\\"}, "a/b", {"a", "b"}},
        {Posix, {}, ".", {}},
        {Win, {}, ".", {}},
        {Posix, {""}, ".", {}},
        {Win, {"."}, ".", {}},
        {Posix, {"", "a", ""}, "a", {"a"}},
        {Win, {"..\\up"}, "../up", {"..", "up"}},
        {Posix, {"a/../b"}, "a/../b", {"a", "..", "b"}},
        {Posix, {"C:\\x"}, "C:\\x", {"C:\\x"}},  // no drives for POSIX
        {Win, {"Ab/cD"}, "Ab/cD", {"Ab", "cD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(flavour_name(c.flavour) + " " + testing::PrintToString(c.parts));
        RelPath p = make(c.flavour, c.parts);
        EXPECT_EQ(p.str(), c.text);
        EXPECT_EQ(to_string(p), c.text);
        EXPECT_EQ(p.parts(), c.components);
        EXPECT_EQ(p.flavour(), c.flavour);
        // The conversion has to match the slash text also for a Windows path on a Posix system,
        // where a leftover backslash would be an ordinary letter.
        EXPECT_EQ(static_cast<std::filesystem::path>(p), std::filesystem::path(c.text));
    }
}

TEST(RelPathTest, RefusesPathsWithDriveOrRoot) {
    struct Case {
        PathFlavour flavour;
        Parts parts;
        std::string message;
    };
    // The message shows the path after joining and normalising, not the parts as given. In {"a",
    // "C:\b", "c"} the drive discards "a", which leaves C:/b/c, while "\a" after "C:" keeps the
    // drive. Under Posix two leading slashes stay, but three shrink to one. A path that holds an
    // apostrophe is quoted with double quotes.
    const Case cases[] = {
        {Win, {"C:\\x\\y"}, "'C:/x/y' is not a relative path"},
        {Win, {"C:x"}, "'C:/x' is not a relative path"},
        {Win, {"\\x"}, "'/x' is not a relative path"},
        {Win, {"/x"}, "'/x' is not a relative path"},
        {Win, {"\\\\srv\\sh\\x"}, "'//srv/sh/x' is not a relative path"},
        {Win, {"//srv/sh/x"}, "'//srv/sh/x' is not a relative path"},
        {Win, {"\\\\srv\\sh"}, "'//srv/sh' is not a relative path"},
        {Win, {"a", "C:\\b", "c"}, "'C:/b/c' is not a relative path"},
        {Win, {"C:", "\\a"}, "'C:/a' is not a relative path"},
        {Posix, {"/x/y"}, "'/x/y' is not a relative path"},
        {Posix, {"a", "/b"}, "'/b' is not a relative path"},
        {Posix, {"//x"}, "'//x' is not a relative path"},
        {Posix, {"///x"}, "'/x' is not a relative path"},
        {Posix, {"/it's"}, "\"/it's\" is not a relative path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(flavour_name(c.flavour) + " " + testing::PrintToString(c.parts));
        // A missing exception is recorded without leaving the loop, so the remaining rows still
        // run.
        try {
            make(c.flavour, c.parts);
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(RelPathTest, RelativeTo) {
    struct Case {
        PathFlavour flavour;
        std::string path, base;
        std::string text;  // empty: the failure `message` is expected
        std::string message;
    };
    // The base is matched component by component and nothing is resolved: "x/../a" relative to "x"
    // leaves "../a". An empty base removes nothing. Under Windows, case and the kind of slash
    // don't matter, but the drive does: `C:\x\a` is not below `\x`.
    const Case cases[] = {
        {Posix, "x/a/b", "x", "a/b", ""},
        {Win, "x\\a\\b", "x/", "a/b", ""},
        {Win, "X\\a\\b", "x", "a/b", ""},
        {Win, "C:\\x\\a", "c:/x", "a", ""},
        {Posix, "/x/a", "/x", "a", ""},
        {Posix, "x", "x", ".", ""},
        {Posix, "x/a", "", "x/a", ""},
        {Posix, "x/../a", "x", "../a", ""},
        {Posix, "y/a", "x", "", "'y/a' is not in the subpath of 'x'"},
        {Posix, "X/a", "x", "", "'X/a' is not in the subpath of 'x'"},
        {Posix, "x", "x/a", "", "'x' is not in the subpath of 'x/a'"},
        {Posix, "/x/a", "x", "", "'/x/a' is not in the subpath of 'x'"},
        {Posix, "x/a", "/x", "", "'x/a' is not in the subpath of '/x'"},
        {Win, "C:\\x\\a", "D:\\x", "", "'C:/x/a' is not in the subpath of 'D:/x'"},
        {Win, "C:\\x\\a", "\\x", "", "'C:/x/a' is not in the subpath of '/x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(flavour_name(c.flavour) + " " + c.path + " relative to " + c.base);
        // Empty text can mark a failure row because a path equal to its base gives ".", never
        // empty text.
        if (!c.text.empty()) {
            RelPath p = make_relative(c.flavour, c.path, c.base);
            EXPECT_EQ(p.str(), c.text);
            EXPECT_EQ(p.flavour(), c.flavour);
            continue;
        }
        try {
            make_relative(c.flavour, c.path, c.base);
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Several parts and the running system's flavour.
    EXPECT_EQ(RelPath({"x/a", "b"}, RelativeTo{"x"}), RelPath("a/b"));
}

TEST(RelPathTest, EqualityHashAndOrderFollowTheFlavour) {
    struct Case {
        RelPath a, b;
        bool equal;
        bool less;  // a < b
    };
    // The literals break after \x9F and \x9E because a hex escape takes in any hex digit that
    // follows, and "e" and "E" are such digits. In the row `a\b` against "a/b", components alone
    // would put the single `a\b` after "a"; Posix is still expected first, so the flavour decides
    // before the components do.
    const Case cases[] = {
        {RelWindowsPath("A/b"), RelWindowsPath("a/B"), true, false},
        {RelWindowsPath("Stra\xC3\x9F"
                        "e/\xC3\x84"),
         RelWindowsPath("STRA\xE1\xBA\x9E"
                        "E/\xC3\xA4"),
         true, false},
        {RelPosixPath("A/b"), RelPosixPath("a/B"), false, true},
        {RelWindowsPath("B"), RelWindowsPath("a"), false, false},
        {RelPosixPath("B"), RelPosixPath("a"), false, true},
        {RelPosixPath("a"), RelPosixPath("a/b"), false, true},
        // Component by component: "a" ends before "a-b" and "a.b" begin.
        {RelPosixPath("a/z"), RelPosixPath("a-b"), false, true},
        {RelWindowsPath("A/z"), RelWindowsPath("a.b"), false, true},
        {RelPosixPath("a\\b"), RelWindowsPath("a/b"), false, true},
        {RelPosixPath("a/b"), RelWindowsPath("a/b"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.str() + " vs " + c.b.str());
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a < c.b, c.less);
        // Exactly one of equal, less and greater may hold, so the reverse order follows from the
        // two columns. For "B" and "a" under Windows both are false, hence "a" < "B" must be true.
        EXPECT_EQ(c.b < c.a, !c.equal && !c.less);
        // Unequal paths may share a hash, so only equal ones are compared.
        if (c.equal) {
            EXPECT_EQ(std::hash<RelPath>{}(c.a), std::hash<RelPath>{}(c.b));
        }
    }
    // Each keeps its own letters.
    EXPECT_EQ(RelWindowsPath("A/b").str(), "A/b");
    EXPECT_EQ(RelWindowsPath("a/B").str(), "a/B");

    // The first two differ in case and in separator yet form one key; "a/c" is the second.
    std::unordered_set<RelPath> set{RelWindowsPath("A/b"), RelWindowsPath("a\\B"),
                                    RelWindowsPath("a/c")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(RelPathTest, JoiningAndParent) {
    // The left side sets the flavour, so the text on the right is split at its backslash.
    RelPath joined = RelWindowsPath("a") / "B\\c";
    EXPECT_EQ(joined.str(), "a/B/c");
    EXPECT_EQ(joined.flavour(), Win);
    EXPECT_EQ(joined, RelWindowsPath("A/b/C"));

    // Here the backslash is an ordinary letter, so `b\c` stays one component through both joins.
    RelPath posix = RelPosixPath("a") / "b\\c" / RelPosixPath("d");
    EXPECT_EQ(posix.parts(), (Parts{"a", "b\\c", "d"}));
    EXPECT_EQ(posix.flavour(), Posix);

    // A part with a drive is refused instead of replacing the left side, as joining file system
    // paths would do on Windows.
    try {
        (void)(RelWindowsPath("a") / "C:\\b");
        ADD_FAILURE() << "no failure";
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), "'C:/b' is not a relative path");
    }

    EXPECT_EQ(RelPosixPath("a/b/c").parent(), RelPosixPath("a/b"));
    // The parent of one component is ".", and "." is its own parent. A loop that walks upwards
    // must therefore stop there by itself.
    EXPECT_EQ(RelPosixPath("a").parent().str(), ".");
    EXPECT_EQ(RelPosixPath().parent().str(), ".");
    // The parent keeps the flavour, which is why "A" still equals "a" below.
    RelPath parent = RelWindowsPath("A/b").parent();
    EXPECT_EQ(parent.flavour(), Win);
    EXPECT_EQ(parent, RelWindowsPath("a"));
    EXPECT_EQ(RelPosixPath("a/b.txt").name(), "b.txt");
    EXPECT_EQ(RelPosixPath().name(), "");

    // Parts may be file system paths and relative paths of either flavour.
    EXPECT_EQ(RelWindowsPath({std::filesystem::path("x/y"), RelPosixPath("z")}).str(), "x/y/z");
}

TEST(RelPathTest, DirectoryJoinedWithRelPath) {
    const std::filesystem::path dir = "/base";
    EXPECT_EQ(dir / RelWindowsPath("a\\b"), std::filesystem::path("/base/a/b"));
    EXPECT_EQ(dir / RelPosixPath("../c"), std::filesystem::path("/base/../c"));
    // An empty relative path adds nothing, neither a "." nor a trailing slash; either would make
    // the result unequal to `dir`.
    EXPECT_EQ(dir / RelPosixPath(), dir);
}

TEST(RelPathTest, RelPathHasTheRunningSystemsFlavour) {
#ifdef _WIN32
    const PathFlavour native = Win;
#else
    const PathFlavour native = Posix;
#endif
    EXPECT_EQ(native_flavour(), native);
    EXPECT_EQ(RelPath().flavour(), native);
    // Equality includes the flavour, so this holds only if `RelPath` reads the backslash as the
    // system does: a separator on Windows, a letter elsewhere.
    EXPECT_EQ(RelPath("a\\b"), make(native, {"a\\b"}));
    EXPECT_EQ(RelPath({"a", "b"}).flavour(), native);
}

TEST(RelPathTest, ToPosixStr) {
    struct Case {
        std::string path;
        PathFlavour flavour;
        std::string text;
    };
    // Unlike the relative classes, this function accepts drives and roots. "C:x" gains a slash
    // after the drive, empty text becomes ".", and under Posix "//a" keeps both slashes while
    // "///a" keeps one.
    const Case cases[] = {
        {"C:\\x\\y", Win, "C:/x/y"},
        {"C:x", Win, "C:/x"},
        {"\\\\srv\\sh\\x", Win, "//srv/sh/x"},
        {"a\\b\\", Win, "a/b"},
        {"/a//b/", Posix, "/a/b"},
        {"", Posix, "."},
        {"///a", Posix, "/a"},
        {"//a", Posix, "//a"},
        {"a\\b", Posix, "a\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(_to_posix_str(c.path, c.flavour), c.text);
    }
}

}  // namespace
}  // namespace Core::FileTools
