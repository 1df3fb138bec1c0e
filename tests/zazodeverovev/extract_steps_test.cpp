// `extract` in the process: its console lines with their indentation and
// its log records.
#include <gtest/gtest.h>

#include "Core/Logging/Logging.hpp"
#include "Core/Logging/capture_handler.hpp"
#include "Core/console_stream.hpp"
#include "Core/hashing.hpp"
#include "Core/process_arguments.hpp"
#include "zazodeverovev/archive_builder.hpp"
#include "zazodeverovev/extract.hpp"
#include "zazodeverovev/impl/manifest.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev {
namespace {

namespace fs = std::filesystem;
using Core::FileTools::RelPath;

TEST(ExtractSteps, EchoesAndLogsEachStep) {
    test_support::TempDir dir;
    const fs::path halvern = dir.path() / "bin" / ".veruvizaver" / "_halvern";
    fs::create_directories(halvern);
    test_support::write_archive(halvern / "b.tar.xz", {{"x.txt", "x"}, {"y.txt", "yy"}});
    impl::Manifest manifest;
    manifest.app_name = "Tessel";
    manifest.archive_file = RelPath("b.tar.xz");
    manifest.archive_type = impl::ArchiveKind("lzma");
    const Core::DateTime mtime{{2022, 1, 1}, {0, 0, 0, 0, 0}};
    manifest.binaries = {{RelPath("x.txt"), {1, "5c80c09683041123", mtime}},
                         {RelPath("y.txt"), {2, "0000000000000000", mtime}}};
    impl::write_manifest_file(halvern / "manifest.json", manifest);
    const std::string program = (dir.path() / "bin" / "veruvizaver").string();
    const char* argv[] = {program.c_str()};
    Core::set_process_arguments(1, argv);

    auto handler = std::make_shared<Core::Logging::testing::CaptureHandler>();
    Core::Logging::Logger& log = Core::Logging::get_logger("veruvizaver.extract");
    const int level = log.level();
    log.setLevel(Core::Logging::DEBUG);
    log.addHandler(handler);
    Core::CapturedStream out(Core::stdout_stream(), false);
    const fs::path dest = dir.path() / "dest";
    std::string failure;
    try {
        extract(dest);
    } catch (const Core::Error& e) {
        failure = e.what();
    }
    log.removeHandler(handler);
    log.setLevel(level);

    // y.txt's digest is wrong in the manifest: it is reported, x.txt stays.
    EXPECT_EQ(failure, "Failed to decompress: 1 file:\n    y.txt");
    EXPECT_EQ(test_support::TempDir::read_file(dest / "x.txt"), "x");
    EXPECT_EQ(out.text(),
              "Extracting Tessel binaries to " + dest.string() +
                  "...\n    Checking existing files...\n    2 files (3 bytes) to be decompressed.\n"
                  "    Checking existing files...\n");
    std::vector<std::string> records;
    for (const auto& r : handler->records) records.push_back(r.levelname + " " + r.message);
    const std::string archive = (halvern / "b.tar.xz").string();
    EXPECT_EQ(
        records,
        (std::vector<std::string>{
            "INFO Extracting Tessel binaries to " + dest.string() + "...",
            "DEBUG Reading manifest file " + (halvern / "manifest.json").string(),
            "INFO Extracting 2 files from " + archive + " to " + dest.string(),
            "DEBUG Decoding " + archive + " in one thread: the archive is one xz block",
            "INFO Checking existing files...", "INFO 2 files (3 bytes) to be decompressed.",
            "INFO Decompressing " + archive,
            "ERROR Error extracting y.txt: the archive member's digest is " +
                Core::hashing::new_("xxh64", "yy")->hexdigest() +
                ", the manifest says 0000000000000000",
            "INFO Checking existing files...", "ERROR Failed to decompress: 1 file:\n    y.txt"}));
}

}  // namespace
}  // namespace zazodeverovev
