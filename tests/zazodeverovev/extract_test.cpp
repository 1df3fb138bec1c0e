// The program's `extract` command end to end: archives made by GNU tar and
// 7-Zip (and hostile ones made member by member), manifests written by an
// independent script, the program run as a user runs it.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "Core/FileTools/file_time.hpp"
#include "Core/hashing.hpp"
#include "zazodeverovev/archive_builder.hpp"
#include "zazodeverovev/impl/manifest.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev {
namespace {

#ifdef _WIN32
TEST(ExtractRun, RunsThroughAPosixShell) {
    GTEST_SKIP() << "makes payloads with tar, xz and a shell script, and runs the program "
                    "through a POSIX shell; the program's own checks under Wine cover Windows";
}
#else
namespace fs = std::filesystem;
using test_support::Member;
using test_support::RunResult;
using test_support::shell_quote;

/// The zone of every run: its offset changes with daylight saving.
constexpr const char* ZONE = "Europe/Warsaw";

std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::string xxh64(std::string_view content) {
    return Core::hashing::new_("xxh64", content)->hexdigest();
}

/// What identifies one state of a file: any write or rename changes it.
struct FileStamp {
    ino_t inode;
    std::int64_t mtime_ns, ctime_ns;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp stamp(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
    return {st.st_ino, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

/// The lines of a text.
std::string lines(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& p : parts) text += p + "\n";
    return text;
}

class ExtractRun : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"tar", "xz", "xxhsum"}) {
            if (!test_support::have_program(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        bin_ = tmp_.path() / "bin";
        halvern_ = bin_ / ".veruvizaver" / "_halvern";
        src_ = tmp_.path() / "src";
        dest_ = tmp_.path() / "dest";
        fs::create_directories(halvern_);
        fs::create_directories(src_);
        // A home of its own for each run, writable by any user.
        fs::create_directories(tmp_.path() / "home");
        fs::permissions(tmp_.path() / "home", fs::perms::all);
        // Started through a link, the program looks for its resources beside the link.
        fs::create_symlink(VERUVIZAVER_EXE, bin_ / "veruvizaver");
    }

    /// Adds a file to the payload, stamped `seconds` after a fixed instant
    /// (microseconds included).
    void add(const std::string& name, const std::string& content, int seconds = 0) {
        const fs::path file = tmp_.write("src/" + name, content);
        Core::FileTools::set_file_mtime(file, {{2023, 7, 1}, {10, 20, 30 + seconds, 123456, 0}});
        files_[name] = content;
    }

    /// A payload of a few files of different kinds.
    void add_sample_files() {
        add("setup.exe", random_bytes(300'000, 1), 1);
        add("bin/tool one.dll", random_bytes(70'000, 2), 2);
        add("bin/nested/empty.dat", "", 3);
        add("readme.txt", "Tessel\n", 4);
    }

    RunResult run_shell(const std::string& command) {
        return test_support::run("cd " + shell_quote(tmp_.path().string()) + " && " + command +
                                 " 2>&1");
    }

    /// The manifest of the payload, written by the independent script.
    void write_manifest(const std::string& archive, const std::string& type) {
        const RunResult r = run_shell(
            "TZ=" + std::string(ZONE) + " sh " +
            shell_quote(VERUVIZAVER_SOURCE_DIR "/tests/zazodeverovev/make_manifest.sh") + " src " +
            archive + " " + type + " > " + shell_quote((halvern_ / "manifest.json").string()));
        ASSERT_EQ(r.exit_code, 0) << r.output;
    }

    void pack_with_tar() {
        const RunResult r =
            run_shell("tar -cJf " + shell_quote((halvern_ / "bin.tar.xz").string()) + " -C src .");
        ASSERT_EQ(r.exit_code, 0) << r.output;
        write_manifest("bin.tar.xz", "lzma");
    }

    void pack_with_7z() {
        if (!test_support::have_program("7z")) GTEST_SKIP() << "7z is not installed";
        const RunResult r =
            run_shell("cd src && 7z a -bd -y " + shell_quote((halvern_ / "bin.7z").string()) +
                      " . >/dev/null");
        ASSERT_EQ(r.exit_code, 0) << r.output;
        write_manifest("bin.7z", "7zip");
    }

    /// An archive (tar+xz, or 7z when `seven_zip`) with exactly `members`
    /// and a manifest of `wanted`; a tar+xz archive is compressed in blocks
    /// of `xz_block_size` bytes when that is given.
    void pack_members(const std::vector<Member>& members, const impl::FileInfos& wanted,
                      bool seven_zip = false, std::size_t xz_block_size = 0) {
        const std::string archive = seven_zip ? "bin.7z" : "bin.tar.xz";
        test_support::write_archive(halvern_ / archive, members, seven_zip, xz_block_size);
        impl::Manifest m;
        m.app_name = "Tessel";
        m.archive_file = Core::FileTools::RelPath(archive);
        m.archive_type = impl::ArchiveKind(seven_zip ? "7zip" : "lzma");
        m.binaries = wanted;
        impl::write_manifest_file(halvern_ / "manifest.json", m);
    }

    /// Runs the program: `veruvizaver OPTIONS extract DEST`.
    RunResult extract(const std::string& options = "", const std::string& prefix = "") {
        return run_shell(prefix + "env HOME=" + shell_quote((tmp_.path() / "home").string()) +
                         " TZ=" + ZONE + " bin/veruvizaver " + options + " extract " +
                         shell_quote(dest_.string()));
    }

    /// The console output of a run that unpacks `count` files of `bytes`.
    std::string first_run_output(std::size_t count, std::size_t bytes) const {
        return lines({"veruvizaver extract " + dest_.string(),
                      "    Extracting Tessel binaries to " + dest_.string() + "...",
                      "        Checking existing files...",
                      "        " + std::to_string(count) + " files (" + std::to_string(bytes) +
                          " bytes) to be decompressed.",
                      "        Checking existing files...",
                      "    Binaries extracted successfully."});
    }

    std::size_t payload_bytes() const {
        std::size_t total = 0;
        for (const auto& [name, content] : files_) total += content.size();
        return total;
    }

    /// Every payload file is in DEST_DIR, byte for byte, with its time.
    void expect_installed() {
        for (const auto& [name, content] : files_) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(fs::is_regular_file(dest_ / name));
            EXPECT_EQ(test_support::TempDir::read_file(dest_ / name), content);
            EXPECT_EQ(Core::FileTools::get_file_utc_mtime(dest_ / name),
                      Core::FileTools::get_file_utc_mtime(src_ / name));
        }
    }

    /// No temporary file is left anywhere below `dir`.
    static void expect_no_temporary_files(const fs::path& dir) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            EXPECT_EQ(it->path().filename().string().rfind(".vvz-", 0), std::string::npos)
                << it->path();
        }
    }

    /// Every file below DEST_DIR is a complete payload file.
    void expect_only_complete_files() {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dest_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            const std::string name = fs::relative(it->path(), dest_).generic_string();
            ASSERT_TRUE(files_.count(name)) << name;
            EXPECT_EQ(test_support::TempDir::read_file(it->path()), files_[name]) << name;
        }
        expect_no_temporary_files(dest_);
    }

    test_support::TempDir tmp_;
    fs::path bin_, halvern_, src_, dest_;
    std::map<std::string, std::string> files_;
};

TEST_F(ExtractRun, GnuTarArchiveInstallsEveryFileWithItsTimeAndASecondRunTouchesNothing) {
    add_sample_files();
    pack_with_tar();
    RunResult r = extract();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, first_run_output(files_.size(), payload_bytes()));
    expect_installed();
    expect_no_temporary_files(dest_);

    std::map<std::string, FileStamp> before;
    for (const auto& [name, content] : files_) before[name] = stamp(dest_ / name);
    r = extract();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output,
              lines({"veruvizaver extract " + dest_.string(),
                     "    Extracting Tessel binaries to " + dest_.string() + "...",
                     "        Checking existing files...", "    Binaries already extracted."}));
    for (const auto& [name, content] : files_) EXPECT_EQ(stamp(dest_ / name), before[name]) << name;
}

TEST_F(ExtractRun, RepairsSameSizeContentChangesAndLeavesTimeOnlyChanges) {
    add_sample_files();
    pack_with_tar();
    ASSERT_EQ(extract().exit_code, 0);
    std::string changed = files_["setup.exe"];
    changed[1000] ^= 0x55;
    tmp_.write("dest/setup.exe", changed);
    Core::FileTools::set_file_mtime(dest_ / "readme.txt", {{2001, 1, 1}, {0, 0, 0, 0, 0}});
    const FileStamp touched = stamp(dest_ / "readme.txt");

    const RunResult r = extract();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, first_run_output(1, changed.size()));
    EXPECT_EQ(test_support::TempDir::read_file(dest_ / "setup.exe"), files_["setup.exe"]);
    EXPECT_EQ(Core::FileTools::get_file_utc_mtime(dest_ / "setup.exe"),
              Core::FileTools::get_file_utc_mtime(src_ / "setup.exe"));
    EXPECT_EQ(stamp(dest_ / "readme.txt"), touched);
}

TEST_F(ExtractRun, QuietPrintsNothingAndInstallsTheSame) {
    add_sample_files();
    pack_with_tar();
    const RunResult r = extract("-q");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "");
    expect_installed();
}

TEST_F(ExtractRun, RelativeDestinationIsEchoedAsTypedAndMadeAbsolute) {
    add("a.txt", "a");
    pack_with_tar();
    fs::create_directories(dest_);
    const RunResult r = run_shell("env HOME=" + shell_quote((tmp_.path() / "home").string()) +
                                  " bin/veruvizaver extract dest/../other");
    EXPECT_EQ(r.exit_code, 0);
    const std::string shown = (tmp_.path() / "dest/../other").string();
    EXPECT_EQ(
        r.output.substr(0, r.output.find("        Checking")),
        "veruvizaver extract dest/../other\n    Extracting Tessel binaries to " + shown + "...\n");
    EXPECT_EQ(tmp_.read("other/a.txt"), "a");
}

TEST_F(ExtractRun, DirectoryInTheWayFailsForThatFileOnly) {
    add_sample_files();
    pack_with_tar();
    fs::create_directories(dest_ / "bin" / "tool one.dll" / "inside");
    const RunResult r = extract();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("\nFailed to decompress: 1 file:\n    bin/tool one.dll\n"),
              std::string::npos)
        << r.output;
    files_.erase("bin/tool one.dll");
    expect_installed();
}

TEST_F(ExtractRun, TwentyFiveBadFilesGiveTwentyOneLines) {
    for (int i = 0; i < 25; ++i) add("f" + std::to_string(100 + i), "content " + std::to_string(i));
    pack_with_tar();
    // Every digest of the manifest is wrong, so no file passes the check.
    ASSERT_EQ(run_shell("sed -i 's/\"hash\": \"[0-9a-f]*\"/\"hash\": \"0000000000000000\"/' " +
                        shell_quote((halvern_ / "manifest.json").string()))
                  .exit_code,
              0);
    const RunResult r = extract();
    EXPECT_EQ(r.exit_code, 1);
    std::vector<std::string> message{"Failed to decompress: 25 files:"};
    for (int i = 0; i < 19; ++i) message.push_back("    f" + std::to_string(100 + i));
    message.push_back("    and 6 files more");
    const std::string expected = lines(message);
    ASSERT_GE(r.output.size(), expected.size());
    EXPECT_EQ(r.output.substr(r.output.size() - expected.size()), expected) << r.output;
}

TEST_F(ExtractRun, SevenZipArchiveIsExtractedWholeAndVerified) {
    add_sample_files();
    pack_with_7z();
    const std::string expected =
        lines({"veruvizaver extract " + dest_.string(),
               "    Extracting Tessel binaries to " + dest_.string() + "...",
               "        Checking existing files...", "    Binaries extracted successfully."});
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const RunResult r = extract();
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.output, expected);
        expect_installed();
        expect_no_temporary_files(dest_);
    }
}

TEST_F(ExtractRun, SevenZipArchiveThatLacksFilesOrHoldsOthersFails) {
    add_sample_files();
    pack_with_7z();
    // The manifest lists a file the archive lacks and another content for
    // one it holds.
    const std::string other = "Tessel!\n";
    impl::Manifest m = impl::read_manifest_file(halvern_ / "manifest.json");
    m.binaries.insert_or_assign(
        Core::FileTools::RelPath("bin/missing.dll"),
        impl::FileInfo{3, xxh64("abc"), {{2023, 7, 1}, {10, 0, 0, 0, 7200}}});
    impl::FileInfo readme = *m.binaries.find(Core::FileTools::RelPath("readme.txt"));
    readme.size = static_cast<std::int64_t>(other.size());
    readme.hash = xxh64(other);
    m.binaries.insert_or_assign(Core::FileTools::RelPath("readme.txt"), readme);
    impl::write_manifest_file(halvern_ / "manifest.json", m);

    const RunResult r = extract();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(
        r.output.find(
            "        Checking existing files...\nFailed to decompress: 2 files:\n    readme.txt\n"
            "    bin/missing.dll\n"),
        std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Binaries extracted successfully."), std::string::npos) << r.output;
}

TEST_F(ExtractRun, BrokenManifestsAndArchivesEndWithAMessageAndExitCodeOne) {
    add_sample_files();
    pack_with_tar();
    const fs::path manifest = halvern_ / "manifest.json";
    const fs::path archive = halvern_ / "bin.tar.xz";
    // The program names its resources as it was started: bin/veruvizaver.
    const std::string shown = "bin/.veruvizaver/_halvern/";
    const std::string good_manifest = test_support::TempDir::read_file(manifest);
    const std::string good_archive = test_support::TempDir::read_file(archive);
    struct Case {
        std::string what;
        std::function<void()> spoil;
        std::string message;
    } cases[] = {
        {"missing manifest", [&] { fs::remove(manifest); },
         "No such file or directory: '" + shown + "manifest.json'"},
        {"manifest not JSON",
         [&] { tmp_.write("bin/.veruvizaver/_halvern/manifest.json", "{\"app_name\": "); },
         "Error reading manifest file '" + shown + "manifest.json'"},
        {"manifest with an extra member",
         [&] {
             tmp_.write("bin/.veruvizaver/_halvern/manifest.json",
                        "{\"x\": 1," + good_manifest.substr(1));
         },
         "extra fields found (x) @ $"},
        {"manifest with an absolute path",
         [&] {
             std::string text = good_manifest;
             text.replace(text.find("\"readme.txt\""), 12, "\"/etc/passwd\"");
             tmp_.write("bin/.veruvizaver/_halvern/manifest.json", text);
         },
         "'/etc/passwd' is not a relative path"},
        {"no archive type",
         [&] {
             std::string text = good_manifest;
             text.replace(text.find("\"lzma\""), 6, "null");
             tmp_.write("bin/.veruvizaver/_halvern/manifest.json", text);
         },
         "KeyError: None"},
        {"missing archive", [&] { fs::remove(archive); },
         "No such file or directory: '" + shown + "bin.tar.xz'"},
        {"archive that is no tar+xz",
         [&] { tmp_.write("bin/.veruvizaver/_halvern/bin.tar.xz", "not an archive"); },
         "Cannot read tar+xz archive '" + shown + "bin.tar.xz'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmp_.write("bin/.veruvizaver/_halvern/manifest.json", good_manifest);
        tmp_.write("bin/.veruvizaver/_halvern/bin.tar.xz", good_archive);
        c.spoil();
        const RunResult r = extract();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(dest_ / "setup.exe"));
    }
}

TEST_F(ExtractRun, TruncatedAndCorruptedArchivesLeaveOnlyCompleteFiles) {
    add_sample_files();
    pack_with_tar();
    const fs::path archive = halvern_ / "bin.tar.xz";
    const std::string good = test_support::TempDir::read_file(archive);
    std::string corrupted = good;
    for (std::size_t i = good.size() / 2; i < good.size() / 2 + 64; ++i) corrupted[i] ^= 0x5a;
    struct Case {
        std::string what;
        std::string archive;
    } cases[] = {{"truncated", good.substr(0, good.size() / 2)}, {"corrupted", corrupted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dest_);
        tmp_.write("bin/.veruvizaver/_halvern/bin.tar.xz", c.archive);
        const RunResult r = extract();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.output.find("\nFailed to decompress: "), std::string::npos) << r.output;
        expect_only_complete_files();
    }
}

TEST_F(ExtractRun, HostileMembersAndKeysChangeNothingOutsideTheDestination) {
    const fs::path outside = tmp_.path() / "outside";
    fs::create_directories(outside);
    fs::create_directories(dest_);
    fs::create_directory_symlink(outside, dest_ / "pre");
    const std::string absolute = (tmp_.path() / "absolute.txt").string();
    const std::string x = "x-content";
    auto info = [](const std::string& content) {
        return impl::FileInfo{static_cast<std::int64_t>(content.size()),
                              xxh64(content),
                              {{2023, 7, 1}, {10, 0, 0, 0, 7200}}};
    };
    using Core::FileTools::RelPath;
    impl::FileInfos wanted;
    for (const char* key : {"../outside.txt", "../outside/y.txt", "link", "link/x.txt", "hard",
                            "a.txt", "pre/y.txt", "absolute.txt", "missing.txt"}) {
        wanted.insert_or_assign(RelPath(key), info(x));
    }
    pack_members({{"../outside.txt", x},
                  {"../outside/y.txt", x},
                  {absolute, x},
                  {"link", "", Member::Symlink, outside.string()},
                  {"link/x.txt", x},
                  {"a.txt", x},
                  {"hard", "", Member::Hardlink, "a.txt"},
                  {"pre/y.txt", x}},
                 wanted);
    const RunResult r = extract();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find(lines({"Failed to decompress: 7 files:", "    ../outside.txt",
                                   "    ../outside/y.txt", "    link", "    hard", "    pre/y.txt",
                                   "    absolute.txt", "    missing.txt"})),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(tmp_.path() / "outside.txt"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_TRUE(fs::is_symlink(dest_ / "pre"));
    EXPECT_FALSE(fs::is_symlink(dest_ / "link"));
    EXPECT_EQ(test_support::TempDir::read_file(dest_ / "link" / "x.txt"), x);
    EXPECT_EQ(test_support::TempDir::read_file(dest_ / "a.txt"), x);
    expect_no_temporary_files(tmp_.path());
}

TEST_F(ExtractRun, NamesThatWindowsRefusesAreRefusedBeforeAnythingIsWritten) {
    using Core::FileTools::RelPath;
    for (const auto& c : test_support::windows_name_cases()) {
        SCOPED_TRACE(c.name);
        // A good file before and after the bad one: none is written.
        pack_members({{"a.txt", "a"}, {c.name, "bad"}, {"z.txt", "z"}},
                     {{RelPath("a.txt"), test_support::info_of("a")},
                      {RelPath(c.name), test_support::info_of("bad")},
                      {RelPath("z.txt"), test_support::info_of("z")}});
        const RunResult r = extract();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(
            r.output.find("\nNames that cannot be used on Windows: 1 file:\n    " + c.line + "\n"),
            std::string::npos)
            << r.output;
        EXPECT_FALSE(fs::exists(dest_)) << r.output;
    }
}

TEST_F(ExtractRun, SevenZipArchiveHoldingANameThatWindowsRefusesIsRefusedWhole) {
    using Core::FileTools::RelPath;
    // The manifest does not list it, but a 7z archive is extracted whole.
    pack_members({{"a.txt", "a"}, {"bin/NUL.txt", "bad"}, {"z.txt", "z"}},
                 {{RelPath("a.txt"), test_support::info_of("a")},
                  {RelPath("z.txt"), test_support::info_of("z")}},
                 true);
    const RunResult r = extract();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("\nNames that cannot be used on Windows: 1 file:\n    'bin/NUL.txt' "
                            "names the reserved Windows device 'NUL'\n"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(dest_)) << r.output;
}

TEST_F(ExtractRun, UnwritableDestination) {
    add_sample_files();
    pack_with_tar();
    fs::create_directories(dest_);
    std::string prefix;
    if (::geteuid() == 0) {
        // The superuser writes anywhere: run as an ordinary user instead.
        if (!test_support::have_program("setpriv"))
            GTEST_SKIP() << "setpriv is needed to drop privileges";
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        fs::permissions(tmp_.path(), fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
        if (run_shell(prefix + "test -x " + shell_quote(VERUVIZAVER_EXE)).exit_code != 0) {
            GTEST_SKIP() << "an ordinary user cannot run " << VERUVIZAVER_EXE;
        }
    } else {
        fs::permissions(dest_, fs::perms::owner_write, fs::perm_options::remove);
    }
    const RunResult r = extract("", prefix);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find(lines({"Failed to decompress: 4 files:", "    bin/nested/empty.dat",
                                   "    bin/tool one.dll", "    readme.txt", "    setup.exe"})),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(fs::is_empty(dest_));
}

TEST_F(ExtractRun, FullDiskFailsWithoutPartialFiles) {
    add("small.txt", "small", 1);
    add("large.bin", random_bytes(600'000, 3), 2);
    add("z-last.txt", "last", 3);
    pack_with_tar();
    fs::create_directories(dest_);
    if (::mount("tmpfs", dest_.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    const RunResult r = extract();
    const bool large_there = fs::exists(dest_ / "large.bin");
    const bool others_there = fs::exists(dest_ / "small.txt") && fs::exists(dest_ / "z-last.txt");
    expect_only_complete_files();
    ::umount2(dest_.c_str(), MNT_DETACH);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("\nFailed to decompress: 1 file:\n    large.bin\n"), std::string::npos)
        << r.output;
    EXPECT_FALSE(large_there);
    EXPECT_TRUE(others_there);
}

/// A program started apart (not through a shell), which can be stopped and
/// continued; killed and waited for when the test leaves early.
class Started {
  public:
    /// Runs `program` with `arguments` in `dir` with the environment `env`,
    /// its output (both streams) into the file `output`.
    Started(const fs::path& dir, const std::vector<std::string>& command,
            const std::vector<std::string>& env, const fs::path& output) {
        // Everything the child needs is made before the fork.
        std::vector<char*> argv, envp;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0 || ::chdir(dir.c_str()) != 0)
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~Started() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::kill(pid_, SIGCONT);
        ::waitpid(pid_, nullptr, 0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t pid() const { return pid_; }
    /// Waits for the program; gives its exit code (-1 when killed).
    int wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

TEST_F(ExtractRun, LiveRunsTemporaryFileSurvivesARunFromAnotherPidNamespace) {
    if (::geteuid() != 0 || run_shell("unshare --pid --fork --mount-proc true").exit_code != 0)
        GTEST_SKIP() << "cannot start a program in a PID namespace of its own here";
    using Core::FileTools::RelPath;
    std::mt19937 random(5);
    const std::string big = test_support::random_content(random, std::size_t{24} << 20);
    pack_members({{"big.bin", big}, {"small.txt", "small"}},
                 {{RelPath("big.bin"), test_support::info_of(big)},
                  {RelPath("small.txt"), test_support::info_of("small")}},
                 false, std::size_t{4} << 20);
    const std::vector<std::string> env{"HOME=" + (tmp_.path() / "home").string(),
                                       std::string("TZ=") + ZONE, "PATH=/usr/bin:/bin"};

    // The first run, on the host, stopped while it writes the large file.
    Started first(tmp_.path(), {(bin_ / "veruvizaver").string(), "-v", "extract", dest_.string()},
                  env, tmp_.path() / "first.out");
    std::string temporary;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         temporary.empty() && std::chrono::steady_clock::now() < end;) {
        std::error_code ec;
        for (fs::directory_iterator it(dest_, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            if (it->path().filename().string().rfind(".vvz-", 0) == 0)
                temporary = it->path().filename().string();
        }
        if (temporary.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(::kill(first.pid(), SIGSTOP), 0);
    ASSERT_FALSE(temporary.empty()) << "the first run wrote no temporary file";
    ASSERT_TRUE(fs::exists(dest_ / temporary)) << "the first run was too fast to be caught";
    // What a run that was the first process of its container left when it
    // was killed.
    tmp_.write("dest/.vvz-1-7.tmp", "left");

    // The second run, in a PID namespace of its own (where it is process
    // 1), writes the same files in the same directory.
    const RunResult second = extract("-q", "unshare --pid --fork --mount-proc ");
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_TRUE(fs::exists(dest_ / temporary));
    EXPECT_FALSE(fs::exists(dest_ / ".vvz-1-7.tmp"));

    ASSERT_EQ(::kill(first.pid(), SIGCONT), 0);
    EXPECT_EQ(first.wait(), 0) << test_support::TempDir::read_file(tmp_.path() / "first.out");
    EXPECT_EQ(test_support::TempDir::read_file(tmp_.path() / "first.out").find("Error extracting"),
              std::string::npos);
    EXPECT_TRUE(test_support::TempDir::read_file(dest_ / "big.bin") == big);
    expect_no_temporary_files(dest_);
}

TEST_F(ExtractRun, FilesThatCannotBeWrittenToDiskNeverStandUnderTheirNames) {
    // A file system on a disk that holds less than it claims (a loop device
    // over a sparse file on a 3 MB memory file system): writes land in the
    // page cache, and the disk fails them only when they are flushed.
    for (const char* tool : {"losetup", "mkfs.ext4"}) {
        if (!test_support::have_program(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    using Core::FileTools::RelPath;
    // The large file comes first and is far beyond what the disk holds (near
    // the limit, this kernel's loop device lost writes and still reported
    // success).
    files_ = {{"big.bin", random_bytes(8'000'000, 6)}, {"small.txt", "small"}};
    std::vector<Member> members;
    impl::FileInfos wanted;
    for (const auto& [name, content] : files_) {
        members.push_back({name, content});
        wanted.insert_or_assign(RelPath(name), test_support::info_of(content));
    }
    pack_members(members, wanted);
    const fs::path back = tmp_.path() / "back";
    fs::create_directories(back);
    fs::create_directories(dest_);
    struct Mounts {
        std::function<RunResult(const std::string&)> shell;
        std::string loop;
        fs::path back, dest;
        ~Mounts() {
            shell("umount " + shell_quote(dest.string()) + "; losetup -d " + loop + "; umount " +
                  shell_quote(back.string()));
        }
    } mounts{[&](const std::string& c) { return run_shell(c); }, "", back, dest_};
    const RunResult made = run_shell(
        "mount -t tmpfs -o size=3m tmpfs back && truncate -s 64M back/disk.img && "
        "losetup -f --show back/disk.img");
    if (made.exit_code != 0) GTEST_SKIP() << "cannot make a loop device here: " << made.output;
    mounts.loop = made.output.substr(0, made.output.find('\n'));
    const std::string mount_dest = "mount " + mounts.loop + " dest";
    ASSERT_EQ(
        run_shell("mkfs.ext4 -q -O ^has_journal " + mounts.loop + " && " + mount_dest).exit_code,
        0);

    const RunResult r = extract();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("\nCannot write the installed files to disk: [Errno "),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Traceback"), std::string::npos) << r.output;

    // Read again from the disk: whatever stands under its name is whole.
    ASSERT_EQ(run_shell("umount dest && " + mount_dest).exit_code, 0);
    for (const auto& [name, content] : files_) {
        SCOPED_TRACE(name);
        if (fs::exists(dest_ / name)) {
            EXPECT_TRUE(test_support::TempDir::read_file(dest_ / name) == content);
        }
    }
}

TEST_F(ExtractRun, BrokenOrHostileSevenZipArchivesFail) {
    if (!test_support::have_program("7z")) GTEST_SKIP() << "7z is not installed";
    add("large.bin", random_bytes(400'000, 4), 1);
    pack_with_7z();
    const fs::path archive = halvern_ / "bin.7z";
    std::string corrupted = test_support::TempDir::read_file(archive);
    for (std::size_t i = 200'000; i < 200'064; ++i) corrupted[i] ^= 0x5a;
    tmp_.write("bin/.veruvizaver/_halvern/bin.7z", corrupted);
    RunResult r = extract();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(fs::exists(dest_ / "large.bin")) << r.output;
    expect_no_temporary_files(dest_);

    // Members refused, logged at ERROR (shown with -v); the verification
    // then reports the file that the manifest lists.
    const std::string missing = "\nFailed to decompress: 1 file:\n    large.bin\n";
    test_support::write_archive(
        archive, {{"link", "", Member::Symlink, tmp_.path().string()}, {"link/evil.txt", "x"}},
        true);
    r = extract("-v");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("Error extracting link: Refusing to extract 'link': links are not "
                            "extracted\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(missing), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(tmp_.path() / "evil.txt"));
    EXPECT_FALSE(fs::is_symlink(dest_ / "link"));

    test_support::write_archive(archive, {{"../evil.txt", "x"}}, true);
    r = extract("-v");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("Error extracting ../evil.txt: Refusing to extract '../evil.txt': it "
                            "lies outside the destination directory\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(missing), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(tmp_.path() / "evil.txt"));
}

TEST_F(ExtractRun, SevenZipMemberThatCannotBeExtractedIsLoggedAndTheOthersInstalled) {
    if (!test_support::have_program("7z")) GTEST_SKIP() << "7z is not installed";
    add("a.txt", "first", 1);
    add("z.txt", "last", 2);
    fs::create_symlink("a.txt", src_ / "link");
    // The link stored as a link (-snl), between the two files.
    const RunResult packed =
        run_shell("cd src && 7z a -snl -bd -y " + shell_quote((halvern_ / "bin.7z").string()) +
                  " a.txt link z.txt >/dev/null");
    ASSERT_EQ(packed.exit_code, 0) << packed.output;
    ASSERT_NE(run_shell("7z l -slt " + shell_quote((halvern_ / "bin.7z").string()) +
                        " | grep -c '^Attributes = .* l'")
                  .output,
              "0\n");
    // The manifest lists the two regular files.
    write_manifest("bin.7z", "7zip");
    const std::string logged =
        "Error extracting link: Refusing to extract 'link': links are not extracted\n";
    RunResult r = extract("-v");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find(logged), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("    Binaries extracted successfully.\n"), std::string::npos)
        << r.output;
    expect_installed();
    EXPECT_FALSE(fs::exists(dest_ / "link")) << r.output;

    // When the manifest lists the link's name, the verification reports it.
    impl::Manifest m = impl::read_manifest_file(halvern_ / "manifest.json");
    m.binaries.insert_or_assign(Core::FileTools::RelPath("link"), test_support::info_of("a.txt"));
    impl::write_manifest_file(halvern_ / "manifest.json", m);
    fs::remove_all(dest_);
    r = extract("-v");
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find(logged), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nFailed to decompress: 1 file:\n    link\n"), std::string::npos)
        << r.output;
    expect_installed();
}

#endif

}  // namespace
}  // namespace zazodeverovev
