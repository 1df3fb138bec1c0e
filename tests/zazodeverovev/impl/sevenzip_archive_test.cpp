#include "zazodeverovev/impl/sevenzip_archive.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "Core/hashing.hpp"
#include "zazodeverovev/archive_builder.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

namespace fs = std::filesystem;
using Core::FileTools::RelPath;
using test_support::TempDir;

TEST(SevenZipArchive, MemberLargerThanTheManifestSaysIsRefusedBeforeItIsWritten) {
    TempDir dir;
    const fs::path archive = dir.path() / "a.7z";
    test_support::write_archive(
        archive, {{"free.txt", "not listed"}, {"big.txt", std::string(100'000, 'x')}}, true);
    const FileInfos expected{
        {RelPath("big.txt"), {10, "0000000000000000", {{2022, 2, 3}, {4, 5, 6, 0, 0}}}}};
    Core::sevenzip::UpdateProgressCallback callback([](const Core::ProgressUpdate&) {});
    try {
        SevenZipArchive(archive).extract_all(dir.path() / "dest", callback, expected).wait();
        FAIL() << "extracted";
    } catch (const ArchiveError& e) {
        EXPECT_STREQ(e.what(),
                     "Refusing to extract 'big.txt': the archive member has 100000 bytes, the "
                     "manifest says 10");
    }
    EXPECT_EQ(TempDir::read_file(dir.path() / "dest" / "free.txt"), "not listed");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "dest"), fs::directory_iterator()),
              1);
}

}  // namespace
}  // namespace zazodeverovev::impl
