/*
 * Checks that an OutputFile gathers its content in a temporary file beside the final name and
 * takes that name only on commit, and that nothing is written outside the root of its Destination.
 * The tests write, commit or drop such files and then look at the directory itself, counting
 * entries to find temporary files left over. Other tests put links, directories and leftovers of
 * earlier runs in the way. The two helpers for names, contained_path and the check for temporary
 * names, are tested first because the rest depends on their rules.
 */
#include "zazodeverovev/impl/output_file.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "Core/FileTools/file_time.hpp"
#include "Core/error.hpp"
#include "zazodeverovev/impl/destination.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

namespace fs = std::filesystem;
using Core::FileTools::RelPath;
using test_support::TempDir;

std::span<const std::byte> bytes(std::string_view text) { return std::as_bytes(std::span(text)); }

// Counts the direct entries, hidden and temporary ones included, without going into
// subdirectories.
std::size_t entries_in(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

#ifndef _WIN32  // the link tests that use it run on POSIX only
/// Writes `content` as the file `rel` below `root` through a fresh
/// destination.
void put(const fs::path& root, const std::string& rel, std::string_view content) {
    Destination dest(root);
    OutputFile out(dest, RelPath(rel));
    out.write(bytes(content));
    out.commit(std::nullopt);
}
#endif

// The result follows from the path alone, without a look at the disk: a/b/../../c goes down two
// levels and up two, which leaves c. Going above the start at any point refuses the path, even if
// it comes down again, as in a/../../b. The path a/.. is contained but is the root itself, so it
// cannot be the name of a file.
TEST(ContainedPath, ResolvesDotDotOrRefuses) {
    struct Case {
        const char* path;
        std::optional<std::string> inside;
    } cases[] = {
        {"a/b", "a/b"},       {"a/../b", "b"},        {"a/b/../../c", "c"},        {"a/..", "."},
        {"..", std::nullopt}, {"../a", std::nullopt}, {"a/../../b", std::nullopt},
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

TEST(TemporaryFileName, NamesItsProcess) {
    const std::string name = detail::temporary_file_name();
    EXPECT_EQ(name.rfind(".vvz-" + std::to_string(detail::current_process_id()) + "-", 0), 0u)
        << name;
    EXPECT_TRUE(detail::is_temporary_file_name(name)) << name;
    // Two calls in one process give different names, so files written at the same time do not
    // collide.
    EXPECT_NE(detail::temporary_file_name(), name);
    // The check is strict because files whose names pass it may be deleted as leftovers. Both
    // numbers must be present and in plain decimal form: a leading zero, a sign, a letter or any
    // text after .tmp makes it someone else's file.
    struct Case {
        const char* name;
        bool temporary;
    } cases[] = {
        {".vvz-123-4.tmp", true}, {".vvz-1-1.tmp", true},     {".vvz-123-4.tmp.x", false},
        {"vvz-123-4.tmp", false}, {".vvz-x-4.tmp", false},    {".vvz-123.tmp", false},
        {".vvz--4.tmp", false},   {".vvz-0123-4.tmp", false}, {".vvz-+12-4.tmp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::is_temporary_file_name(c.name), c.temporary);
    }
}

TEST(OutputFile, AppearsUnderItsNameOnlyWhenCommitted) {
    TempDir dir;
    const Core::DateTime mtime{{2020, 1, 2}, {3, 4, 5, 6, 0}};
    // Neither the root nor a/b exists yet; they are made on the way to the file.
    Destination dest(dir.path() / "root");
    {
        OutputFile out(dest, RelPath("a/b/file.bin"), 0750);
        out.write(bytes("hello "));
        out.write(bytes("world"));
        EXPECT_FALSE(fs::exists(dir.path() / "root/a/b/file.bin"));
        EXPECT_EQ(entries_in(dir.path() / "root/a/b"), 1u);  // the temporary file
        out.commit(mtime);
    }
    EXPECT_EQ(dir.read("root/a/b/file.bin"), "hello world");
    EXPECT_EQ(Core::FileTools::get_file_utc_mtime(dir.path() / "root/a/b/file.bin"), mtime);
#ifndef _WIN32  // Windows files carry no mode bits
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "root/a/b/file.bin").c_str(), &st), 0);
    // Only the owner's bits are compared, since the umask of the process may take away some of the
    // others in 0750.
    EXPECT_EQ(st.st_mode & 0700, 0700u);
#endif
    // Still one entry: the commit renamed the temporary file and did not copy it.
    EXPECT_EQ(entries_in(dir.path() / "root/a/b"), 1u);

    // Dropped without commit: the old file stays, nothing else is left.
    {
        OutputFile out(dest, RelPath("a/b/file.bin"));
        out.write(bytes("half"));
    }
    EXPECT_EQ(dir.read("root/a/b/file.bin"), "hello world");
    EXPECT_EQ(entries_in(dir.path() / "root/a/b"), 1u);

    // Committed again: replaces the old file.
    OutputFile again(dest, RelPath("a/b/file.bin"));
    again.write(bytes("new"));
    again.commit(std::nullopt);
    EXPECT_EQ(dir.read("root/a/b/file.bin"), "new");
}

TEST(OutputFile, NeverLeavesTheRoot) {
    TempDir dir;
    fs::create_directories(dir.path() / "root");
    fs::create_directories(dir.path() / "elsewhere");
#ifndef _WIN32  // links need a privilege on Windows
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "root" / "link");
    fs::create_symlink(dir.path() / "elsewhere" / "file", dir.path() / "root" / "file-link");
#endif
    dir.write("root/file", "x");
    struct Case {
        const char* path;
        std::string message;
    } cases[] = {
        {"../escape.txt", "'../escape.txt' lies outside the destination directory"},
        {"link/x.txt",
         (dir.path() / "root" / "link").string() + " is a symbolic link; it is not followed"},
        {"link/new/x.txt",
         (dir.path() / "root" / "link").string() + " is a symbolic link; it is not followed"},
        {"file-link/x.txt",
         (dir.path() / "root" / "file-link").string() + " is a symbolic link; it is not followed"},
        {"file/x.txt",
         "[Errno 20] Not a directory: '" + (dir.path() / "root" / "file").string() + "'"},
        {"a/..", "'a/..' names no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
#ifdef _WIN32
        if (std::string_view(c.path).find("link") != std::string_view::npos) continue;
#endif
        try {
            // Merely creating the output must fail, before there is any content to write.
            Destination dest(dir.path() / "root");
            OutputFile out(dest, RelPath(c.path));
            ADD_FAILURE() << "created";
        } catch (const Core::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A refusal alone would not prove enough, so the places that the paths point to are checked
    // for traces as well.
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
    EXPECT_FALSE(fs::exists(dir.path() / "escape.txt"));
}

// A link in the place of the file itself is treated differently from a link on the way to it: the
// commit renames over the link, so the link is replaced and its target keeps its content.
TEST(OutputFile, ReplacesALinkUnderItsNameInsteadOfFollowingIt) {
#ifdef _WIN32
    GTEST_SKIP() << "links need a privilege on Windows";
#else
    TempDir dir;
    const fs::path target = dir.write("elsewhere/target.txt", "theirs");
    fs::create_directories(dir.path() / "root");
    fs::create_symlink(target, dir.path() / "root" / "file.txt");
    put(dir.path() / "root", "file.txt", "ours");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "root" / "file.txt"));
    EXPECT_EQ(dir.read("root/file.txt"), "ours");
    EXPECT_EQ(dir.read("elsewhere/target.txt"), "theirs");
    // The temporary file was not made beside the target of the link either.
    EXPECT_EQ(entries_in(dir.path() / "elsewhere"), 1u);
#endif
}

TEST(OutputFile, FailedRenameNamesTheFinalPathWithItsCauseAndCleansUp) {
    TempDir dir;
    fs::create_directories(dir.path() / "root" / "taken" / "inside");
    Destination dest(dir.path() / "root");
    OutputFile out(dest, RelPath("taken"));
    out.write(bytes("x"));
    try {
        out.commit(std::nullopt);
        FAIL() << "committed";
    } catch (const Core::OSError& e) {
        const std::string final_path = (dir.path() / "root" / "taken").string();
#ifdef _WIN32
        // Windows refuses to replace a directory by a rename as access denied.
        const int refused = EACCES;
        const std::string reason = "[Errno 13] Permission denied: '";
#else
        const int refused = EISDIR;
        const std::string reason = "[Errno 21] Is a directory: '";
#endif
        EXPECT_EQ(std::string(e.what()), reason + final_path + "'");
        EXPECT_EQ(e.filename(), final_path);
        // The outer error names the path the caller asked for. The one inside keeps the system's
        // error number and names the temporary file, which lies in the same directory as the final
        // path.
        const auto* cause = Core::error_cast<Core::OSError>(e.cause());
        ASSERT_NE(cause, nullptr);
        EXPECT_EQ(cause->error_number(), refused);
        EXPECT_EQ(fs::path(cause->filename()).parent_path(), dir.path() / "root");
        EXPECT_TRUE(
            detail::is_temporary_file_name(fs::path(cause->filename()).filename().string()));
    }
    // The output object is still alive here, so the failed commit must have removed the temporary
    // file itself and not left that to the destructor. The one entry is the directory that was in
    // the way.
    EXPECT_EQ(entries_in(dir.path() / "root"), 1u);
    EXPECT_TRUE(fs::is_directory(dir.path() / "root" / "taken"));
}

TEST(OutputFile, TemporaryFilesAreRemovedWhereItWritesOnlyWhenNoRunHoldsThem) {
    TempDir dir;
    const fs::path root = dir.path() / "root";
    // A run that still writes: its temporary file is locked by its own open
    // file, here in this very process.
    Destination live_dest(root);
    // Both runs are in one process, so the lock must belong to the open file. A lock owned by the
    // process would not hold off the second run here, and the live file would be taken for a
    // leftover.
    OutputFile live(live_dest, RelPath("sub/live.txt"));
    live.write(bytes("live"));
    const auto temporary_files = [&](const std::string& sub) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root / sub)) {
            const std::string name = e.path().filename().string();
            if (detail::is_temporary_file_name(name)) names.push_back(name);
        }
        return names;
    };
    // Remembered by name, so that the check below can tell that this very file survived and not
    // just that one file is left.
    const std::vector<std::string> live_temporary = temporary_files("sub");
    ASSERT_EQ(live_temporary.size(), 1u);
    // Left by killed runs: one that was the first process of its container
    // (process 1 always runs), and one that had this process's number.
    const std::string pid_one = ".vvz-1-1.tmp";
    const std::string own_number =
        ".vvz-" + std::to_string(detail::current_process_id()) + "-999999.tmp";
    // The third name does not have the form of a temporary name and must survive even in the
    // directory that is written into.
    for (const std::string& name : {pid_one, own_number, std::string("other.tmp")}) {
        dir.write("root/sub/" + name, "left");
        dir.write("root/untouched/" + name, "left");
    }

    // Another run writes in the directory.
    {
        Destination dest(root);
        OutputFile out(dest, RelPath("sub/new.txt"));
        out.write(bytes("new"));
        out.commit(std::nullopt);
    }
    // Both leftovers are gone even though their process numbers belong to running processes, so it
    // is the missing lock that decides and not the number in the name.
    EXPECT_EQ(temporary_files("sub"), live_temporary);
    EXPECT_TRUE(fs::exists(root / "sub" / "other.tmp"));
    // Only the directories written into are cleared.
    EXPECT_EQ(entries_in(root / "untouched"), 3u);

    // The first run can still finish after the other has cleared the directory around its file.
    live.commit(std::nullopt);
    EXPECT_EQ(dir.read("root/sub/live.txt"), "live");
    EXPECT_EQ(dir.read("root/sub/new.txt"), "new");
    EXPECT_TRUE(temporary_files("sub").empty());
}

// Another user swaps a directory below the root for a link to a directory
// outside, and back, as fast as the system lets it, while files are written
// below that directory: nothing ever lands outside.
TEST(OutputFile, DirectorySwappedForALinkInALoopNeverLeadsOutside) {
#ifdef _WIN32
    GTEST_SKIP() << "the swap uses renameat2, and links need a privilege on Windows";
#else
    TempDir dir;
    const fs::path root = dir.path() / "root";
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(root / "sub" / "deep");
    // The directory outside has a "deep" of its own, so a link that was followed would lead to a
    // place where the write succeeds, and the checks at the end would find the file.
    fs::create_directories(outside / "deep");
    fs::create_directory_symlink(outside, root / "swap");
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread attacker([&] {
        const std::string a = (root / "sub").string(), b = (root / "swap").string();
        while (!stop) {
            // The exchange swaps both names in one step, so "sub" exists at every moment, either
            // as the real directory or as the link.
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    long written = 0, refused = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
        try {
            // The sum of both counters gives a new name at each attempt. The fresh destination in
            // put walks down from the root again each time, so each attempt can meet the swap at
            // another point.
            put(root, "sub/deep/file-" + std::to_string(written + refused) + ".txt", "content");
            ++written;
        } catch (const Core::OSError&) {
            ++refused;  // the link was met on the way
        }
    }
    stop = true;
    // The thread is joined before the assertions, because a failed ASSERT returns from the test
    // and destroying a thread that is still joinable ends the whole process.
    attacker.join();
    // These three show that the race really took place: enough swaps, and attempts that ended each
    // way. Without them the checks below could pass with nothing tried.
    ASSERT_GT(swaps, 100);
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(fs::is_empty(outside / "deep"));
    // The one entry is "deep". The directory outside is never renamed, only the link to it is, so
    // its path holds whichever way the last swap went.
    EXPECT_EQ(entries_in(outside), 1u);
#endif
}

}  // namespace
}  // namespace zazodeverovev::impl
