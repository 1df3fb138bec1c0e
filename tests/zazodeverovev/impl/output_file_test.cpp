#include "zazodeverovev/impl/output_file.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Core/FileTools/file_time.hpp"
#include "Core/error.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

namespace fs = std::filesystem;
using Core::FileTools::RelPath;
using test_support::TempDir;

std::span<const std::byte> bytes(std::string_view text) { return std::as_bytes(std::span(text)); }

std::size_t entries_in(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ContainedPath, ResolvesDotDotOrRefuses) {
    struct Case {
        const char* path;
        std::optional<std::string> inside;
    } cases[] = {
        {"a/b", "a/b"}, {"a/../b", "b"}, {"a/b/../../c", "c"}, {"a/..", "."}, {"..", std::nullopt},
        {"../a", std::nullopt}, {"a/../../b", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto inside = contained_path(RelPath(c.path));
        ASSERT_EQ(inside.has_value(), c.inside.has_value());
        if (inside) {
            EXPECT_EQ(inside->str(), *c.inside);
        }
    }
}

TEST(OutputFile, AppearsUnderItsNameOnlyWhenCommitted) {
    TempDir dir;
    const Core::DateTime mtime{{2020, 1, 2}, {3, 4, 5, 6, 0}};
    {
        OutputFile out(dir.path() / "root", RelPath("a/b/file.bin"), 0750);
        out.write(bytes("hello "));
        out.write(bytes("world"));
        EXPECT_FALSE(fs::exists(dir.path() / "root/a/b/file.bin"));
        EXPECT_EQ(entries_in(dir.path() / "root/a/b"), 1u);  // the temporary file
        out.commit(mtime);
    }
    EXPECT_EQ(dir.read("root/a/b/file.bin"), "hello world");
    EXPECT_EQ(Core::FileTools::get_file_utc_mtime(dir.path() / "root/a/b/file.bin"), mtime);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "root/a/b/file.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0700, 0700u);
    EXPECT_EQ(entries_in(dir.path() / "root/a/b"), 1u);

    // Dropped without commit: the old file stays, nothing else is left.
    {
        OutputFile out(dir.path() / "root", RelPath("a/b/file.bin"));
        out.write(bytes("half"));
    }
    EXPECT_EQ(dir.read("root/a/b/file.bin"), "hello world");
    EXPECT_EQ(entries_in(dir.path() / "root/a/b"), 1u);

    // Committed again: replaces the old file.
    OutputFile again(dir.path() / "root", RelPath("a/b/file.bin"));
    again.write(bytes("new"));
    again.commit(std::nullopt);
    EXPECT_EQ(dir.read("root/a/b/file.bin"), "new");
}

TEST(OutputFile, NeverLeavesTheRoot) {
    TempDir dir;
    fs::create_directories(dir.path() / "root");
    fs::create_directories(dir.path() / "elsewhere");
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "root" / "link");
    dir.write("root/file", "x");
    struct Case {
        const char* path;
        std::string message;
    } cases[] = {
        {"../escape.txt", "'../escape.txt' lies outside the destination directory"},
        {"link/x.txt", (dir.path() / "root/link").string() + " is a symbolic link; it is not followed"},
        {"file/x.txt", "[Errno 20] Not a directory: '" + (dir.path() / "root/file").string() + "'"},
        {"a/..", "'a/..' names no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            OutputFile out(dir.path() / "root", RelPath(c.path));
            ADD_FAILURE() << "created";
        } catch (const Core::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
    EXPECT_FALSE(fs::exists(dir.path() / "escape.txt"));
}

TEST(OutputFile, RenameOntoADirectoryFailsAndCleansUp) {
    TempDir dir;
    fs::create_directories(dir.path() / "root" / "taken" / "inside");
    OutputFile out(dir.path() / "root", RelPath("taken"));
    out.write(bytes("x"));
    EXPECT_THROW(out.commit(std::nullopt), Core::OSError);
    EXPECT_EQ(entries_in(dir.path() / "root"), 1u);
    EXPECT_TRUE(fs::is_directory(dir.path() / "root" / "taken"));
}

}  // namespace
}  // namespace zazodeverovev::impl
