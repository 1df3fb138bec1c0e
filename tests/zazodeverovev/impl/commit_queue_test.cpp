/*
 * Checks that a CommitQueue puts finished output files in place in the order they were handed over
 * and tells their outcomes in that same order. The tests write files through a Destination into a
 * temporary directory, hand them to commit with a callback that records what it is told, and end
 * with finish. They then compare that record with the names really present in the directory. The
 * callbacks refer to the test's own variables, so the list or counter they fill is declared before
 * the queue and outlives it.
 */
#include "zazodeverovev/impl/commit_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/FileTools/file_time.hpp"
#include "Core/error.hpp"
#include "Core/user_break.hpp"
#include "zazodeverovev/impl/destination.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

namespace fs = std::filesystem;
using Core::FileTools::RelPath;
using test_support::TempDir;

std::span<const std::byte> bytes(std::string_view text) { return std::as_bytes(std::span(text)); }

/// The names in `dir`, temporary files included.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator gives the names in no fixed order, so they are sorted before a test
    // compares them.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CommitQueue, FilesGetTheirNamesInOrderEachWhenItIsTold) {
    TempDir dir;
    Destination dest(dir.path());
    const Core::DateTime mtime{{2021, 3, 4}, {5, 6, 7, 0, 0}};
    // More files than may wait at once, and outcomes known at once between.
    constexpr int FILES = static_cast<int>(CommitQueue::MAX_PENDING) + 40;
    std::vector<std::string> told;
    {
        CommitQueue commits;
        for (int i = 0; i < FILES; ++i) {
            const std::string name = "f" + std::to_string(1000 + i);
            if (i % 10 == 5) {
                // This outcome needs no file and is known at once, yet it has to wait for its
                // turn: for i = 5, "no f1005" must be told after f1004 and before f1006.
                commits.report_now(std::make_exception_ptr(Core::Error("no " + name)),
                                   [&, name](const std::exception_ptr& error) {
                                       told.push_back(Core::error_text(error));
                                   });
                continue;
            }
            OutputFile out(dest, RelPath(name));
            out.write(bytes(name));
            // The name and the number are copied because the callback may run in a later turn of
            // the loop or in finish, when these locals are gone.
            commits.commit(std::move(out), mtime, [&, name, i](const std::exception_ptr& error) {
                told.push_back(name + (error ? " failed" : ""));
                // In place once told, and the next file not yet.
                EXPECT_EQ(TempDir::read_file(dir.path() / name), name);
                EXPECT_FALSE(fs::exists(dir.path() / ("f" + std::to_string(1000 + i + 1))));
            });
        }
        commits.finish();
    }
    std::vector<std::string> expected;
    for (int i = 0; i < FILES; ++i) {
        const std::string name = "f" + std::to_string(1000 + i);
        expected.push_back(i % 10 == 5 ? "no " + name : name);
    }
    EXPECT_EQ(told, expected);
    EXPECT_EQ(Core::FileTools::get_file_utc_mtime(dir.path() / "f1000"), mtime);
    // No temporary file left.
    EXPECT_EQ(names_in(dir.path()).size(), static_cast<std::size_t>(FILES - FILES / 10));
}

TEST(CommitQueue, InterruptLeavesExactlyTheFilesToldAndNoTemporaryFile) {
    TempDir dir;
    Destination dest(dir.path());
    int told = 0;
    EXPECT_THROW(
        {
            CommitQueue commits;
            for (int i = 0; i < 20; ++i) {
                OutputFile out(dest, RelPath("f" + std::to_string(10 + i)));
                out.write(bytes("x"));
                commits.commit(std::move(out), std::nullopt, [&](const std::exception_ptr&) {
                    // The break is requested from inside the third callback, and no fourth may
                    // follow. It may surface from commit or from finish, so both calls stand
                    // inside EXPECT_THROW.
                    if (++told == 3) Core::request_user_break();
                });
            }
            commits.finish();
        },
        Core::UserBreak);
    EXPECT_EQ(told, 3);
    // The queue was destroyed while the exception left the block, so the files handed over but not
    // told must be gone by now, under their own names and as temporary files.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"f10", "f11", "f12"}));
}

TEST(CommitQueue, FileThatCannotBePutInPlaceIsToldAndTheOthersGoOn) {
    TempDir dir;
    // A file cannot be renamed over a directory, so the commit of "taken" is the one that fails.
    fs::create_directories(dir.path() / "taken" / "inside");
    Destination dest(dir.path());
    std::vector<std::string> told;
    {
        CommitQueue commits;
        for (const char* name : {"a", "taken", "z"}) {
            OutputFile out(dest, RelPath(name));
            out.write(bytes(name));
            commits.commit(std::move(out), std::nullopt,
                           [&, name = std::string(name)](const std::exception_ptr& error) {
                               // A null error has to give an empty text here: success is expected
                               // as "a: " with nothing after it.
                               told.push_back(name + ": " + Core::error_text(error));
                           });
        }
        commits.finish();
    }
#ifdef _WIN32
    const std::string refused = "[Errno 13] Permission denied: '";
#else
    const std::string refused = "[Errno 21] Is a directory: '";
#endif
    EXPECT_EQ(told,
              (std::vector<std::string>{
                  "a: ", "taken: " + refused + (dir.path() / "taken").string() + "'", "z: "}));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a", "taken", "z"}));
}

}  // namespace
}  // namespace zazodeverovev::impl
