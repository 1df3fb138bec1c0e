/*
 * Drives UpdateProgressCallback by hand through the reports of an extraction and records what it
 * passes on. One test collects the advances, the other the calls about files, which carry path,
 * size and index.
 */
#include "Core/sevenzip.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace Core::sevenzip {
namespace {

TEST(UpdateProgressCallback, AdvancesByBytesWrittenOrByOne) {
    for (bool bytes_as_steps : {true, false}) {
        SCOPED_TRACE(bytes_as_steps);
        std::vector<double> advances;
        // An update without an advance would be recorded as -1 and so break the comparison.
        UpdateProgressCallback callback(
            [&](const ProgressUpdate& u) { advances.push_back(u.advance.value_or(-1)); },
            bytes_as_steps);
        callback.report_start_preparation();
        callback.report_start("a/b.dll", 10);
        callback.report_update(5);
        callback.report_end("a/b.dll", 10);
        callback.report_start("c.exe", 0);
        callback.report_end("c.exe", 0);
        callback.report_warning("careful");
        callback.report_postprocess();
        // The two members give two advances: their sizes, 10 and 0, or one step each. The report
        // of 5 adds none of its own.
        const std::vector<double> expected =
            bytes_as_steps ? std::vector<double>{10, 0} : std::vector<double>{1, 1};
        EXPECT_EQ(advances, expected);
    }
}

TEST(UpdateProgressCallback, TellsOnFileOfEachMemberWithItsIndex) {
    std::vector<std::tuple<std::string, std::int64_t, std::size_t>> files;
    UpdateProgressCallback callback(
        [](const ProgressUpdate&) {}, true,
        [&](const FileTools::RelPath& path, std::int64_t size, std::size_t index) {
            files.emplace_back(path.str(), size, index);
        });
    // The path arrives normalised, "./a//b.dll" as "a/b.dll". c.exe is never ended, yet it is told
    // with index 1.
    callback.report_start("./a//b.dll", 10);
    callback.report_end("./a//b.dll", 10);
    callback.report_start("c.exe", 3);
    EXPECT_EQ(files, (std::vector<std::tuple<std::string, std::int64_t, std::size_t>>{
                         {"a/b.dll", 10, 0}, {"c.exe", 3, 1}}));
}

}  // namespace
}  // namespace Core::sevenzip
