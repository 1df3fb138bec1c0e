#include "zazodeverovev/impl/file_info.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "Core/FileTools/file_time.hpp"
#include "Core/error.hpp"
#include "support/scoped_env.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

TEST(GetFileInfo, TimeInTheLocalZoneSizeAndDigest) {
    test_support::TempDir dir;
    const auto summer = dir.write("summer.bin", "");
    const auto winter = dir.write("winter.bin", "Tessel\n");
    Core::FileTools::set_file_mtime(summer, {{2023, 7, 1}, {12, 0, 0, 250000, 0}});
    Core::FileTools::set_file_mtime(winter, {{2023, 1, 15}, {23, 30, 0, 5000, std::nullopt}});
#ifdef _WIN32
    // The C runtime's own form: one hour east, with daylight saving time (by
    // its rules, which agree with the European ones on both dates).
    ::test_support::ScopedTimeZone zone("CET-1CEST");
#else
    ::test_support::ScopedTimeZone zone("Europe/Warsaw");
#endif
    const GetFileInfo get_file_info;
    EXPECT_EQ(get_file_info(summer),
              (FileInfo{0, "ef46db3751d8e999", {{2023, 7, 1}, {14, 0, 0, 250000, 7200}}}));
    const FileInfo w = get_file_info(winter);
    EXPECT_EQ(w.size, 7);
    EXPECT_EQ(w.hash.size(), 16u);
    EXPECT_EQ(w.mtime, (Core::DateTime{{2023, 1, 16}, {0, 30, 0, 5000, 3600}}));
    EXPECT_THROW(get_file_info(dir.path() / "missing"), Core::OSError);
    EXPECT_THROW(get_file_info(dir.path()), Core::OSError);
}

}  // namespace
}  // namespace zazodeverovev::impl
