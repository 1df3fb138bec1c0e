/*
 * Checks which entries of a file list not_in_place returns as differing from what lies on disk.
 * The tests write files into a temporary directory, list the expected size and digest of each in a
 * FileInfos, and compare the returned names, in list order, with those known to be wrong. They
 * also follow the progress callback and count the process's threads before and after a call, so
 * that none is left behind either on return or after a user break.
 */
#include "zazodeverovev/impl/in_place_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Core/user_break.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

using Core::FileTools::RelPath;
using test_support::info_of;
using test_support::TempDir;
using test_support::thread_count;

TEST(NotInPlace, GivesTheSameFilesInOrderWithAnyNumberOfThreads) {
    TempDir dir;
    FileInfos files;
    std::vector<std::string> expected;
    // Every kind of file, many times over so that the threads share them.
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        // The five entries of a round are a match, a file of equal size that differs in the case
        // of one letter and so is told apart by its content alone, a shorter file, a name with no
        // file, and a directory. The last four must be reported, which makes 120 of the 150
        // entries.
        dir.write("d" + n + "/ok", "content " + n);
        files.insert_or_assign(RelPath("d" + n + "/ok"), info_of("content " + n));
        dir.write("d" + n + "/same-size", "Content " + n);
        files.insert_or_assign(RelPath("d" + n + "/same-size"), info_of("content " + n));
        dir.write("d" + n + "/other-size", "content");
        files.insert_or_assign(RelPath("d" + n + "/other-size"), info_of("content " + n));
        files.insert_or_assign(RelPath("d" + n + "/missing"), info_of("m"));
        files.insert_or_assign(RelPath("d" + n), info_of(""));  // a directory
        expected.insert(expected.end(), {"d" + n + "/same-size", "d" + n + "/other-size",
                                         "d" + n + "/missing", "d" + n});
    }
    for (unsigned threads : {1u, 2u, 0u}) {
        SCOPED_TRACE(threads);
        const std::size_t threads_before = thread_count();
        std::size_t reported = 0;
        std::vector<std::string> names;
        for (const auto* entry : not_in_place(
                 refs_of(files), dir.path(), [&](std::size_t n) { reported += n; }, threads)) {
            names.push_back(entry->first.str());
        }
        // The names must come back in the order of the list, however the threads divided the work
        // among them.
        EXPECT_EQ(names, expected);
        // Progress counts the entries that match as well as those that do not, so the amounts add
        // up to 150.
        EXPECT_EQ(reported, files.size());
        EXPECT_EQ(thread_count(), threads_before);
    }
}

// One checker goes down, up and across directories that share names: each
// file must be looked for in its own directory, not in one opened before.
TEST(NotInPlace, LooksForEachFileInItsOwnDirectory) {
    TempDir dir;
    // The contents are one byte long, so a file taken from the wrong directory has the right size
    // and is noticed by its digest alone. If b/x/f were looked for in the a/x opened before, "A"
    // would be found in place of "B" and the name would be reported.
    const struct {
        std::string path;
        std::optional<std::string> content;  // none: not written
        std::string expected;
    } cases[] = {
        {"a/x/f", "A", "A"},
        {"a/y/z/f", "Z", "Z"},
        {"a/x/g", "G", "G"},
        {"b/x/f", "B", "B"},
        {"missing/x/f", std::nullopt, "M"},
        {"a/f", "F", "F"},
        {"b/x/h", "h", "H"},
        {"a/y/z/f2", "2", "2"},
    };
    FileInfos files;
    for (const auto& c : cases) {
        if (c.content) dir.write(c.path, *c.content);
        files.insert_or_assign(RelPath(c.path), info_of(c.expected));
    }
    std::vector<std::string> names;
    // With a single thread, one checker meets the paths in exactly the order of the table, which
    // is what makes it move between the directories.
    for (const auto* entry : not_in_place(
             refs_of(files), dir.path(), [](std::size_t) {}, 1))
        names.push_back(entry->first.str());
    // Two entries are wrong: one has no file at all, and b/x/h holds "h" where "H" is expected.
    EXPECT_EQ(names, (std::vector<std::string>{"missing/x/f", "b/x/h"}));
}

TEST(NotInPlace, AnInterruptEndsEveryThread) {
    TempDir dir;
    FileInfos files;
    for (int i = 0; i < 200; ++i) {
        dir.write("f" + std::to_string(i), std::string(10'000, 'x'));
        files.insert_or_assign(RelPath("f" + std::to_string(i)), info_of(std::string(10'000, 'x')));
    }
    for (unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        const std::size_t threads_before = thread_count();
        std::size_t reported = 0;
        EXPECT_THROW(not_in_place(
                         refs_of(files), dir.path(),
                         [&](std::size_t n) {
                             // A plain variable is enough only as long as two threads never run
                             // this callback at the same time.
                             reported += n;
                             Core::request_user_break();
                         },
                         threads),
                     Core::UserBreak);
        // The exception may leave the call only after its threads have ended.
        EXPECT_EQ(thread_count(), threads_before);
    }
}

}  // namespace
}  // namespace zazodeverovev::impl
