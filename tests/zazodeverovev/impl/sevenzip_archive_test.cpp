/*
 * Extracts small 7z archives built in a temporary directory and compares both the failures told
 * for members and the files left on disk. The helper extract() runs the whole extraction, waits
 * for it and returns the failures as text, so a refused member shows up in a list and not as an
 * exception. The tests then count the entries of the destination, which proves that refused
 * members left nothing there.
 */
#include "zazodeverovev/impl/sevenzip_archive.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/hashing.hpp"
#include "zazodeverovev/archive_builder.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

namespace fs = std::filesystem;
using Core::FileTools::RelPath;
using test_support::Member;
using test_support::TempDir;

/// Extracts the 7z archive `archive` into `dest`; gives the failures of
/// members, each as "{name}: {failure}".
std::vector<std::string> extract(const fs::path& archive, const fs::path& dest,
                                 const FileInfos& expected = {}) {
    std::vector<std::string> failures;
    Core::sevenzip::UpdateProgressCallback callback([](const Core::ProgressUpdate&) {});
    // The temporary archive object lives to the end of this full expression, so it outlasts the
    // wait() that closes it.
    SevenZipArchive(archive)
        .extract_all(dest, callback, expected,
                     [&](const std::string& name, const std::exception_ptr& error) {
                         failures.push_back(name + ": " + Core::error_text(error));
                     })
        .wait();
    return failures;
}

TEST(SevenZipArchive, MemberLargerThanTheManifestSaysIsRefusedBeforeItIsWritten) {
    TempDir dir;
    const fs::path archive = dir.path() / "a.7z";
    test_support::write_archive(
        archive, {{"free.txt", "not listed"}, {"big.txt", std::string(100'000, 'x')}}, true);
    // free.txt has no entry here, and the checks below expect it to be extracted all the same.
    const FileInfos expected{
        {RelPath("big.txt"), {10, "0000000000000000", {{2022, 2, 3}, {4, 5, 6, 0, 0}}}}};
    EXPECT_EQ(extract(archive, dir.path() / "dest", expected),
              std::vector<std::string>{
                  "big.txt: Refusing to extract 'big.txt': the archive member has 100000 bytes, "
                  "the manifest says 10"});
    EXPECT_EQ(TempDir::read_file(dir.path() / "dest" / "free.txt"), "not listed");
    // The one entry is free.txt: not even the first 10 bytes of big.txt may be left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "dest"), fs::directory_iterator()),
              1);
}

TEST(SevenZipArchive, MembersThatCannotBeExtractedAreToldAndTheOthersExtracted) {
    TempDir dir;
    const fs::path archive = dir.path() / "a.7z";
    // The refused members stand between good ones, so dir/last.txt proves that extraction goes on
    // after a refusal.
    test_support::write_archive(archive,
                                {{"first.txt", "first"},
                                 {"link", "", Member::Symlink, "first.txt"},
                                 {"../up.txt", "up"},
                                 {"dir", "", Member::Directory},
                                 {"dir/last.txt", "last"}},
                                true);
    EXPECT_EQ(extract(archive, dir.path() / "dest"),
              (std::vector<std::string>{
                  "link: Refusing to extract 'link': links are not extracted",
                  "../up.txt: Refusing to extract '../up.txt': it lies outside the destination "
                  "directory"}));
    EXPECT_EQ(TempDir::read_file(dir.path() / "dest" / "first.txt"), "first");
    EXPECT_EQ(TempDir::read_file(dir.path() / "dest" / "dir" / "last.txt"), "last");
    // Counts first.txt and dir; the iterator does not descend, so last.txt is not a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "dest"), fs::directory_iterator()),
              2);
    // The parent of dest is where "../up.txt" would have landed.
    EXPECT_FALSE(fs::exists(dir.path() / "up.txt"));
}

}  // namespace
}  // namespace zazodeverovev::impl
