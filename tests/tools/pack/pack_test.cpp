// The packer end to end: what it writes is what `veruvizaver extract`
// installs, and GNU tar, xz and 7-Zip read it too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "Core/FileTools/file_time.hpp"
#include "zazodeverovev/impl/file_info.hpp"
#include "zazodeverovev/impl/manifest.hpp"
#include "zazodeverovev/test_support.hpp"

namespace tools::pack {
namespace {

namespace fs = std::filesystem;
using Core::FileTools::RelPath;
using zazodeverovev::test_support::RunResult;
using zazodeverovev::test_support::shell_quote;
using zazodeverovev::test_support::TempDir;

// The macro is a string literal, so it joins the path at compile time and the tests run the
// program straight from the build tree. A missing file leads to skipped tests, not failed ones.
const std::string PACKER = VERUVIZAVER_BINARY_DIR "/src/veruvizaver-pack";

// Runs the real programs from a fresh temporary directory that each test owns, since GoogleTest
// builds a new fixture for every test. A typical test writes files under `src`, calls pack() to
// fill `out`, lets install() unpack that into `dest`, and compares `dest` with `src`. Both helpers
// go through run(), which enters the directory first, so command lines and expected messages can
// use short relative paths. Standard tools such as tar and xz then read the same archive as an
// independent check.
class PackRun : public ::testing::Test {
  protected:
    // A skip issued here also keeps the test's body from running, so no test needs to repeat these
    // checks.
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "runs the programs through a POSIX shell with its tools";
#endif
        if (!fs::exists(PACKER)) GTEST_SKIP() << "the packer is not built: " << PACKER;
        fs::create_directories(tmp_.path() / "home");
    }

    /// Runs a command line in the test's directory with the test's zone.
    RunResult run(const std::string& command) {
        // The command is inserted unquoted so that callers can pass pipelines. In a pipeline the
        // environment settings reach only the first stage, while `2>&1` and the exit code belong
        // to the last one. Because `env` takes further assignments, a command may itself start
        // with one, such as LC_ALL. The fixed zone makes local times in the manifest predictable
        // on any machine.
        return zazodeverovev::test_support::run(
            "cd " + shell_quote(tmp_.path().string()) +
            " && env HOME=" + shell_quote((tmp_.path() / "home").string()) + " TZ=Europe/Warsaw " +
            command + " 2>&1");
    }
    RunResult pack(const std::string& arguments) {
        // The shell splits `arguments` into words, so a caller has to quote whatever must stay
        // together.
        return run(shell_quote(PACKER) + " " + arguments);
    }

    /// Installs `out` with the program, as if it were shipped beside it.
    RunResult install(const fs::path& out, const fs::path& dest) {
        // Creating a link that already exists throws, so a test that installs twice must remove
        // `bin` in between.
        fs::create_directories(tmp_.path() / "bin" / ".veruvizaver");
        // A link rather than a copy: what a test later changes in `out` is what the installed
        // program sees. `out` must be absolute, because a relative target would be resolved from
        // the directory that holds the link.
        fs::create_symlink(out, tmp_.path() / "bin" / ".veruvizaver" / "_halvern");
        fs::create_symlink(VERUVIZAVER_EXE, tmp_.path() / "bin" / "veruvizaver");
        return run("bin/veruvizaver extract " + shell_quote(dest.string()));
    }

    /// A few files, one of them large enough for several xz blocks.
    void make_payload() {
        std::string large;
        // The product passes 2^31 before the text reaches 5 MB, hence the 64-bit counter. The
        // remainder makes the numbers jump about: 0, 7919, 15838, and at i = 13 it is 102947 -
        // 100003 = 2944.
        for (std::int64_t i = 0; large.size() < 5'000'000; ++i) {
            large += "line " + std::to_string(i * 7919 % 100003) + "\n";
        }
        tmp_.write("src/big/large.txt", large);
        // The length is given because the text contains a zero byte, at which the constructor for
        // C strings would stop: 4 bytes of header and 14 of text make 18.
        tmp_.write("src/a.exe", std::string("MZ\x90\x00 small program", 18));
        tmp_.write("src/empty.dat", "");
        // A known time in UTC with a fraction of a second, so the test can check both the zone
        // conversion and that the fraction survives.
        Core::FileTools::set_file_mtime(tmp_.path() / "src/a.exe",
                                        {{2023, 7, 1}, {12, 0, 0, 250000, 0}});
    }

    TempDir tmp_;
};

TEST_F(PackRun, DirectoryToTarXzInBlocksThatExtractInstalls) {
    make_payload();
    const RunResult r = pack("src out --app-name Demo --version 3.1 --patch rc2");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The 18 bytes are a.exe; empty.dat counts as a file but adds nothing to the sum.
    const auto bytes = fs::file_size(tmp_.path() / "src/big/large.txt") + 18;
    EXPECT_EQ(r.output,
              "Packed 3 files (" + std::to_string(bytes) + " bytes) into out/binaries.tar.xz\n");

    // Reading the manifest with the library's own parser checks that the installer's side
    // understands what the packer wrote.
    const auto m = zazodeverovev::impl::read_manifest_file(tmp_.path() / "out/manifest.json");
    EXPECT_EQ(m.app_name, "Demo");
    // The values of --version and --patch come back joined by a space.
    EXPECT_EQ(m.app_version.full(), "3.1 rc2");
    EXPECT_EQ(m.archive_file.str(), "binaries.tar.xz");
    EXPECT_EQ(m.archive_type->text(), "lzma");
    std::vector<std::string> names;
    for (const auto& [name, info] : m.binaries) names.push_back(name.str());
    // Names are relative to the source directory, use forward slashes and come in sorted order.
    // The hash comparison and the tar listing below rely on the same order.
    EXPECT_EQ(names, (std::vector<std::string>{"a.exe", "big/large.txt", "empty.dat"}));
    // The time of a summer day in Warsaw carries +02:00.
    EXPECT_EQ(m.binaries.find(RelPath("a.exe"))->mtime,
              (Core::DateTime{{2023, 7, 1}, {14, 0, 0, 250000, 7200}}));
    // xxhsum prints one line per file, the hash first, and cut keeps only that. The files are
    // named in the manifest's order so that the two lists can be compared as whole strings.
    const RunResult hashes =
        run("xxhsum -H64 src/a.exe src/big/large.txt src/empty.dat | cut -d' ' -f1");
    std::string expected;
    for (const auto& [name, info] : m.binaries) expected += info.hash + "\n";
    EXPECT_EQ(hashes.output, expected);

    // In the machine-readable listing the third tab-separated field of the totals line is the
    // number of blocks.
    const RunResult blocks = run("xz --robot -l out/binaries.tar.xz | grep '^totals' | cut -f3");
    EXPECT_GE(std::stoi(blocks.output), 3) << blocks.output;
    // Mostly text: no x86 filter.
    EXPECT_EQ(run("xz -lvv out/binaries.tar.xz | grep -c -- --x86").output, "0\n");
    // The members stand in the archive in the manifest's order, and directories get no entries of
    // their own.
    EXPECT_EQ(run("tar -tJf out/binaries.tar.xz").output, "a.exe\nbig/large.txt\nempty.dat\n");

    const RunResult installed = install(tmp_.path() / "out", tmp_.path() / "dest");
    EXPECT_EQ(installed.exit_code, 0) << installed.output;
    for (const char* name : {"a.exe", "big/large.txt", "empty.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TempDir::read_file(tmp_.path() / "dest" / name),
                  TempDir::read_file(tmp_.path() / "src" / name));
        // Contents alone are not enough: the installer must also restore each file's modification
        // time.
        EXPECT_EQ(Core::FileTools::get_file_utc_mtime(tmp_.path() / "dest" / name),
                  Core::FileTools::get_file_utc_mtime(tmp_.path() / "src" / name));
    }
}

TEST_F(PackRun, ProgramsGoThroughTheX86FilterAndInstall) {
    // Machine code in the manner of a program: calls to a few functions,
    // each written as E8 and its target relative to the next instruction.
    std::string code("MZ\x90\x00", 4);
    // Each round appends 8 bytes, a 5-byte call and 3 bytes of filler, so `at` is the offset of
    // the next call.
    for (std::uint32_t at = 4; code.size() < 3'000'000;
         at = static_cast<std::uint32_t>(code.size())) {
        // The target is one of seven addresses, and the subtraction makes it relative to the end
        // of the call. At offset 4 the target is 0x1000 * 5 = 0x5000, so the stored value is
        // 0x5000 - 9 = 0x4ff7. Once the code has grown past the targets, the unsigned subtraction
        // wraps to the two's complement of a backward jump. The same target thus looks different
        // at every call until the filter turns it into an absolute address.
        const std::uint32_t relative = 0x1000u * (at % 7 + 1) - (at + 5);
        code += '\xe8';
        // Lowest byte first, as x86 stores it: 0x4ff7 becomes f7 4f 00 00.
        for (int i = 0; i < 4; ++i) code += static_cast<char>(relative >> (8 * i) & 0xff);
        code += "\x48\x89\xc7";
    }
    tmp_.write("src/bin/app.exe", code);
    tmp_.write("src/readme.txt", "Run bin/app.exe.\n");
    const RunResult r = pack("src out");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Counts the lines that show the filter chain. At least two are required, so the filter has to
    // be in use in more than one place.
    const RunResult filters = run("xz -lvv out/binaries.tar.xz | grep -c -- '--x86 --lzma2'");
    EXPECT_GE(std::stoi(filters.output), 2) << filters.output;
    // The exit code is that of cmp, which is 0 only if the extracted bytes equal the source file;
    // a failing tar would give it short input and so a difference.
    EXPECT_EQ(run("tar -xOJf out/binaries.tar.xz bin/app.exe | cmp - src/bin/app.exe").exit_code,
              0);

    const RunResult installed = install(tmp_.path() / "out", tmp_.path() / "dest");
    EXPECT_EQ(installed.exit_code, 0) << installed.output;
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
    EXPECT_TRUE(TempDir::read_file(tmp_.path() / "dest/bin/app.exe") == code);
    EXPECT_EQ(tmp_.read("dest/readme.txt"), "Run bin/app.exe.\n");

    // An update decodes only the last block, which starts inside the program.
    tmp_.write("dest/readme.txt", "Run bin/app.com.\n");
    // The altered readme has the same 17 bytes in length as the packed one, so its size does not
    // give the change away. The program file is untouched and must not be counted.
    const RunResult updated = run("bin/veruvizaver extract dest");
    EXPECT_EQ(updated.exit_code, 0) << updated.output;
    EXPECT_NE(updated.output.find("1 files (17 bytes) to be decompressed."), std::string::npos)
        << updated.output;
    EXPECT_EQ(tmp_.read("dest/readme.txt"), "Run bin/app.exe.\n");
}

// Deletes one installed file, falsifies one offset in the index beside the archive and extracts
// again. The wrong offset has to show up in the debug log, yet the file must come back intact.
TEST_F(PackRun, MemberIndexThatLiesCostsTimeNeverAFile) {
    // Members in blocks of their own, each larger than the shift below.
    std::mt19937 random(7);
    std::map<std::string, std::string> files;
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin"}) {
        files[name] = zazodeverovev::test_support::random_content(random, 2'500'000);
        tmp_.write(std::string("src/") + name, files[name]);
    }
    ASSERT_EQ(pack("src out").exit_code, 0);
    ASSERT_EQ(install(tmp_.path() / "out", tmp_.path() / "dest").exit_code, 0);
    // Kept as the true index: each case starts from it, so the shifts do not add up.
    const std::string index = tmp_.read("out/binaries.tar.xz.members");
    // `logged`: what the debug log says of the blocks that did not serve.
    struct Case {
        std::string what, shifted_member;
        std::int64_t shift;
        std::string logged;
    } cases[] = {
        {"the next member said to start 1 MiB earlier", "c.bin", -(1 << 20),
         "did not give 1 file (b.bin: Error reading member data of "
         "'bin/.veruvizaver/_halvern/binaries.tar.xz': Truncated tar archive): reading the whole "
         "archive"},
        // No tar header where the part starts.
        {"the member said to start 1 MiB later", "b.bin", 1 << 20,
         "Unrecognized archive format: decoding all of it"},
    };
    // Both cases restore b.bin. Moving c.bin's start 1048576 bytes earlier cuts off the end of
    // b.bin's part, while moving b.bin's own start later lands inside its 2500000 bytes of data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The line "OFFSET NAME" of one member, with its offset shifted.
        std::string lying = index;
        // The space before and the newline after make the search match a whole name at the end of
        // a line.
        const std::size_t name_at = lying.find(" " + c.shifted_member + "\n");
        ASSERT_NE(name_at, std::string::npos) << index;
        // For the first line rfind finds nothing and returns npos; adding 1 wraps that to 0, the
        // start of the text.
        const std::size_t line_at = lying.rfind('\n', name_at) + 1;
        const std::int64_t offset = std::stoll(lying.substr(line_at, name_at - line_at));
        lying.replace(line_at, name_at - line_at, std::to_string(offset + c.shift));
        // The installed program reads this through the link made by install(), so no second
        // installation is needed.
        tmp_.write("out/binaries.tar.xz.members", lying);
        // With one file missing, only that one has to be decompressed; a successful earlier case
        // has put it back.
        fs::remove(tmp_.path() / "dest/b.bin");

        const RunResult r = run("bin/veruvizaver -d extract dest");
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_NE(r.output.find("1 files (" + std::to_string(files["b.bin"].size()) +
                                " bytes) to be decompressed."),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find(c.logged), std::string::npos) << r.output;
        EXPECT_TRUE(TempDir::read_file(tmp_.path() / "dest/b.bin") == files["b.bin"]);
    }
}

TEST_F(PackRun, NamesOutsideAsciiArePackedAndInstalled) {
    const std::vector<std::string> names{"\xc3\xa9.txt", "\xf0\x9f\x98\x80.txt", "d\xc3\xbc/a.txt"};
    for (const std::string& name : names) tmp_.write("src/" + name, "content of " + name);
    // Without 7z only the second round is dropped; the tar round still counts.
    for (const char* type : {"lzma", "7zip"}) {
        SCOPED_TRACE(type);
        if (type == std::string("7zip") && !zazodeverovev::test_support::have_program("7z"))
            continue;
        // install() could not create its links again, and files left in `dest` by the first round
        // could hide a failure in the second.
        fs::remove_all(tmp_.path() / "out");
        fs::remove_all(tmp_.path() / "bin");
        fs::remove_all(tmp_.path() / "dest");
        const RunResult r = pack("src out --type " + std::string(type));
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const auto m = zazodeverovev::impl::read_manifest_file(tmp_.path() / "out/manifest.json");
        std::vector<std::string> packed;
        for (const auto& [name, info] : m.binaries) packed.push_back(name.str());
        // The order goes by bytes: `d` is 0x64, the second name starts with 0xc3 and the third
        // with 0xf0.
        EXPECT_EQ(packed, (std::vector<std::string>{names[2], names[0], names[1]}));
        if (type == std::string("lzma")) {
            // In a plain C locale tar would list the non-ASCII bytes as octal escapes, and the
            // comparison would fail.
            EXPECT_EQ(run("LC_ALL=C.UTF-8 tar -tJf out/binaries.tar.xz").output,
                      names[2] + "\n" + names[0] + "\n" + names[1] + "\n");
        }
        const RunResult installed = install(tmp_.path() / "out", tmp_.path() / "dest");
        EXPECT_EQ(installed.exit_code, 0) << installed.output;
        for (const std::string& name : names)
            EXPECT_EQ(tmp_.read("dest/" + name), "content of " + name) << name;
    }
}

TEST_F(PackRun, NameThatIsNotUtf8IsRefused) {
    // The byte 0xff occurs nowhere in valid UTF-8.
    tmp_.write("src/\xff.txt", "x");
    const RunResult r = pack("src out");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("Cannot pack src/\xff.txt: its name is not valid UTF-8\n"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(tmp_.path() / "out" / "manifest.json"));
}

TEST_F(PackRun, NamesThatWindowsRefusesAreRefusedBeforeAnythingIsWritten) {
    for (const auto& c : zazodeverovev::test_support::windows_name_cases()) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's bad name, which would otherwise be reported along with the
        // new one.
        fs::remove_all(tmp_.path() / "src");
        // A good file before and after the bad one.
        tmp_.write("src/a.txt", "a");
        tmp_.write("src/" + c.name, "bad");
        tmp_.write("src/z.txt", "z");
        const RunResult r = pack("src out");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, "Names that cannot be used on Windows: 1 file:\n    " + c.line + "\n");
        // Not even the output directory may exist, so the names have to be checked before it is
        // created.
        EXPECT_FALSE(fs::exists(tmp_.path() / "out"));
    }
}

TEST_F(PackRun, LinksInsideArePackedAsFilesAndWhatIsLeftOutIsCounted) {
    tmp_.write("src/a.txt", "a");
    tmp_.write("src/sub/in.txt", "inside");
    fs::create_symlink("sub/in.txt", tmp_.path() / "src/link.txt");
    fs::create_symlink("sub", tmp_.path() / "src/dir-link");
    fs::create_symlink("missing", tmp_.path() / "src/dangling");
    // The target is resolved from src/sub and so names src/fifo, inside the source. The link can
    // be made before the pipe, since creating one does not look at its target.
    fs::create_symlink("../fifo", tmp_.path() / "src/sub/fifo-link");
    ASSERT_EQ(run("mkfifo src/fifo").exit_code, 0);
    // The socket's file stays behind when the process ends. Binding by a relative path also keeps
    // within the short length that socket addresses allow.
    ASSERT_EQ(run("python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"src/sock\")'")
                  .exit_code,
              0);
    // a.txt has 1 byte, and the 6 bytes of in.txt count twice because link.txt is packed as a file
    // with the same content.
    const std::string out =
        "Packed 3 files (" + std::to_string(1 + 6 + 6) + " bytes) into out/binaries.tar.xz\n";
    RunResult r = pack("src out");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "Left out 5 entries; -v says which and why.\n" + out);
    r = pack("-v src out");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output,
              "Left out 5 entries:\n"
              "    dangling: a symbolic link to 'missing', which does not exist\n"
              "    dir-link: a symbolic link to a directory\n"
              "    fifo: a named pipe\n"
              "    sock: a socket\n"
              "    sub/fifo-link: a symbolic link to a named pipe\n" +
                  out);
    // Nothing appears under dir-link: a link to a directory is not followed, even when it stays
    // inside the source.
    EXPECT_EQ(run("tar -tJf out/binaries.tar.xz").output, "a.txt\nlink.txt\nsub/in.txt\n");

    const RunResult installed = install(tmp_.path() / "out", tmp_.path() / "dest");
    EXPECT_EQ(installed.exit_code, 0) << installed.output;
    EXPECT_FALSE(fs::is_symlink(tmp_.path() / "dest/link.txt"));
    EXPECT_EQ(tmp_.read("dest/link.txt"), "inside");
}

TEST_F(PackRun, LinksThatLeadOutsideAreRefused) {
    tmp_.write("outside/secret.txt", "secret");
    tmp_.write("src/a.txt", "a");
    struct Case {
        std::string target;
        bool directory;
    } cases[] = {
        {"../outside/secret.txt", false},
        {(tmp_.path() / "outside/secret.txt").string(), false},  // absolute
        {"../outside", true},                                    // a directory
        {"sub/../../outside/missing.txt", false},                // dangling
        {"../src/../outside/secret.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Removes the link itself, not its target, and does nothing in the first round, when there
        // is none.
        fs::remove(tmp_.path() / "src/link");
        if (c.directory) {
            fs::create_directory_symlink(c.target, tmp_.path() / "src/link");
        } else {
            fs::create_symlink(c.target, tmp_.path() / "src/link");
        }
        const RunResult r = pack("src out");
        EXPECT_EQ(r.exit_code, 1);
        // The message repeats the target as the link stores it, not resolved, so the absolute and
        // the roundabout forms come out unchanged.
        EXPECT_EQ(r.output,
                  "Cannot pack symbolic links that lead outside src: 1 link:\n    link -> " +
                      c.target + "\n");
        EXPECT_FALSE(fs::exists(tmp_.path() / "out"));
    }
}

TEST_F(PackRun, OutputDirectoryIsNeverPacked) {
    tmp_.write("src/a.txt", "a");
    // Inside the source: left out, so a second run packs what the first did.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const RunResult r = pack("-v src src/out");
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(
            r.output,
            std::string(round == 2 ? "Left out 1 entry:\n    out: the output directory\n" : "") +
                "Packed 1 files (1 bytes) into src/out/binaries.tar.xz\n");
        EXPECT_EQ(run("tar -tJf src/out/binaries.tar.xz").output, "a.txt\n");
    }
    // The source itself: refused, nothing written.
    for (const char* out : {"src", "src/.", "src/out/.."}) {
        SCOPED_TRACE(out);
        const RunResult r = pack("src " + std::string(out));
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, "The output directory " + std::string(out) +
                                " is the source directory: the packer would pack what it wrote "
                                "before; choose another output directory\n");
        EXPECT_FALSE(fs::exists(tmp_.path() / "src/manifest.json"));
    }
}

TEST_F(PackRun, ListEntriesOutsideThePackageOrNotFilesAreRefused) {
    tmp_.write("x/a.txt", "a");
    fs::create_directories(tmp_.path() / "x/dir");
    struct Case {
        std::string toc;
        std::string message;
    } cases[] = {
        {R"([["x/a.txt", "../../x"]])",
         "Cannot pack x/a.txt into '../../x': that directory lies outside the package\n"},
        {R"([["x/a.txt", "a/../.."]])",
         "Cannot pack x/a.txt into 'a/../..': that directory lies outside the package\n"},
        {R"([["x/dir", "d"]])", "Cannot pack x/dir: it is a directory, not a regular file\n"},
        {R"([["x/missing", "d"]])", "Cannot pack x/missing: it does not exist\n"},
    };
    // Each list holds pairs of a file and the directory it goes to in the package. The second
    // case, `a/../..`, comes down to `..` and so leaves the package, although it starts with an
    // ordinary name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toc);
        tmp_.write("toc.json", c.toc);
        const RunResult r = pack("toc.json out");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, c.message);
        EXPECT_FALSE(fs::exists(tmp_.path() / "out"));
    }
    // A directory that climbs and comes back stays inside: its normal form.
    tmp_.write("toc.json", R"([["x/a.txt", "a/../b"]])");
    // `a/../b` reduces to `b`, so the member is b/a.txt with no trace of `a`.
    const RunResult r = pack("toc.json out");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(run("tar -tJf out/binaries.tar.xz").output, "b/a.txt\n");
}

TEST_F(PackRun, ListOfFilesToSevenZip) {
    if (!zazodeverovev::test_support::have_program("7z")) GTEST_SKIP() << "7z is not installed";
    tmp_.write("x/one.dll", "one");
    tmp_.write("y/two.txt", "two");
    tmp_.write("toc.json", "[[\"x/one.dll\", \"bin\"], [\"y/two.txt\", \"doc/text\"]]");
    const RunResult r = pack("toc.json out --type 7zip");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // grep -c turns the tool's report into a count, so exactly one success line is expected.
    EXPECT_EQ(run("7z t out/binaries.7z | grep -c 'Everything is Ok'").output, "1\n");
    const RunResult installed = install(tmp_.path() / "out", tmp_.path() / "dest");
    EXPECT_EQ(installed.exit_code, 0) << installed.output;
    EXPECT_EQ(tmp_.read("dest/bin/one.dll"), "one");
    EXPECT_EQ(tmp_.read("dest/doc/text/two.txt"), "two");
}

TEST_F(PackRun, FailuresAndTheirExitCodes) {
    tmp_.write("x/a.txt", "1");
    tmp_.write("y/a.txt", "2");
    tmp_.write("twice.json", "[[\"x/a.txt\", \"d\"], [\"y/a.txt\", \"d\"]]");
    // Exists but is empty, so the run gets past the check of the SOURCE argument and fails with
    // code 1, unlike `missing`, which ends with 2.
    fs::create_directories(tmp_.path() / "nothing");
    struct Case {
        std::string arguments;
        int exit_code;
        std::string message;
    } cases[] = {
        {"twice.json out", 1, "Two files would be packed as d/a.txt: x/a.txt and y/a.txt\n"},
        {"nothing out", 1, "No files to pack in nothing\n"},
        {"x out --type zip", 2,
         "Error: Invalid value for '--type': 'zip' is not one of 'lzma', '7zip'.\n"},
        {"x out --version 3", 2,
         "Error: Invalid value for '--version': '3' is not a version of the form MAJOR.MINOR.\n"},
        {"missing out", 2, "Error: Invalid value for 'SOURCE': Path 'missing' does not exist.\n"},
    };
    // Code 2 stands for a command line that is not accepted, code 1 for input that cannot be
    // packed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult r = pack(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code);
        // Must stop the test here: with a shorter output the unsigned subtraction below would wrap
        // and substr would throw.
        ASSERT_GE(r.output.size(), c.message.size()) << r.output;
        // Only the end is compared, which leaves room for other text before the message.
        EXPECT_EQ(r.output.substr(r.output.size() - c.message.size()), c.message);
        EXPECT_FALSE(fs::exists(tmp_.path() / "out" / "manifest.json"));
    }
}

}  // namespace
}  // namespace tools::pack
