/*
 * Runs the extraction code end to end on small archives that each test builds in a temporary
 * directory. The tests go from the check of what is already in place, through single passes of
 * TarXzArchive, up to the extraction of a whole manifest and the lookup of an extractor by name. A
 * pass takes references to the wanted entries and calls back with a path, its info and an
 * exception pointer; the tests collect these calls and compare them, as text, with what should
 * have happened. The interrupt flag, the loggers, the quiet flag and the file size limit belong to
 * the whole process, so a test that changes one has to put it back or use it up before the next
 * test runs.
 */
#include "zazodeverovev/impl/archive.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/FileTools/file_time.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/Logging/capture_handler.hpp"
#include "Core/UserError.hpp"
#include "Core/console_stream.hpp"
#include "Core/user_break.hpp"
#include "zazodeverovev/archive_builder.hpp"
#include "zazodeverovev/impl/member_index.hpp"
#include "zazodeverovev/impl/tar_xz_archive.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

namespace fs = std::filesystem;
using Core::FileTools::RelPath;
using test_support::info_of;
using test_support::Member;
using test_support::random_content;
using test_support::TempDir;
using test_support::thread_count;

// Each path is checked against the size and digest of "right". "righ" has 4 bytes instead of 5 and
// fails on size, while "wrong" also has 5 bytes, so only its digest tells it apart.
TEST(IsFileOk, SizeThenDigest) {
    TempDir dir;
    dir.write("root/right.txt", "right");
    dir.write("root/short.txt", "righ");
    dir.write("root/other.txt", "wrong");
    fs::create_directories(dir.path() / "root" / "dir.txt");
    // The content is the right one, so the refusal of "../outside.txt" can only come from its
    // path.
    dir.write("outside.txt", "right");
#ifndef _WIN32  // links need a privilege on Windows, and it has no named pipes
    // Links, even to the right content, are not in place: they are replaced.
    fs::create_symlink(dir.path() / "root" / "right.txt", dir.path() / "root" / "link.txt");
    // "link-dir/right.txt" ends at a regular file with the right content. A check of the last path
    // component alone would accept it, so the directories on the way have to be examined too.
    fs::create_directory_symlink(dir.path() / "root", dir.path() / "root" / "link-dir");
    ASSERT_EQ(::mkfifo((dir.path() / "root" / "pipe.txt").c_str(), 0600), 0);
#endif
    const fs::path root = dir.path() / "root";
    // No directory "sub" is made, yet "sub/../right.txt" must be accepted: the dots have to be
    // resolved in the path's text, because on POSIX the file system would fail on the missing
    // "sub".
    struct Case {
        const char* path;
        bool ok;
    } cases[] = {
        {"right.txt", true},           {"short.txt", false},
        {"other.txt", false},          {"dir.txt", false},
        {"missing.txt", false},        {"link.txt", false},
        {"link-dir/right.txt", false}, {"pipe.txt", false},  // and no wait for a writer
        {"../outside.txt", false},                           // never in place, and never looked at
        {"sub/../right.txt", true},    {"missing/right.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
#ifdef _WIN32
        // These entries were not created on Windows. The prefix "link" covers both "link.txt" and
        // "link-dir/right.txt".
        if (std::string_view(c.path).starts_with("link") || c.path == std::string_view("pipe.txt"))
            continue;
#endif
        EXPECT_EQ(_is_file_ok(root, RelPath(c.path), info_of("right")), c.ok);
    }
}

// Turns on the quiet flag for the length of one test. The flag sits in the global debug_ctx, so
// the earlier value is kept and put back instead of assuming that it was false.
class Quiet : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must be read before the next line overwrites it, or TearDown would restore true.
        was_quiet_ = Core::CmdLine::debug_ctx.quiet();
        Core::CmdLine::debug_ctx.set_quiet(true);
    }
    void TearDown() override { Core::CmdLine::debug_ctx.set_quiet(was_quiet_); }
    bool was_quiet_ = false;
};

using FilesToBeDecompressed = Quiet;

TEST_F(FilesToBeDecompressed, GivesTheFilesNotInPlaceInOrder) {
    TempDir dir;
    dir.write("b", "bb");
    // Two bytes, as the manifest says for "d", so the size matches and only the digest shows that
    // the file must be extracted again.
    dir.write("d", "dX");
    FileInfos binaries{{RelPath("a"), info_of("aa")},
                       {RelPath("b"), info_of("bb")},
                       {RelPath("c"), info_of("cc")},
                       {RelPath("d"), info_of("dd")}};
    // "b" is in place and drops out; "a" and "c" are missing and "d" differs. The order of the
    // manifest has to survive the filtering.
    std::vector<std::string> names;
    for (const auto* entry : files_to_be_decompressed(binaries, dir.path()))
        names.push_back(entry->first.str());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "d"}));
}

TEST(TarXzArchive, TellsWhatBecameOfEveryWantedFileOnce) {
    TempDir dir;
    const fs::path archive = dir.path() / "a.tar.xz";
    // Member names are matched after normalization: "./first.txt" and "dir//second.txt" meet the
    // wanted "first.txt" and "dir/second.txt". The second "dir" and the later "first.txt" repeat
    // members already dealt with, so they must neither be reported again nor overwrite anything.
    test_support::write_archive(archive, {{"./first.txt", "first"},
                                          {"dir", "", Member::Directory},
                                          {"dir//second.txt", "second"},
                                          {"dir", "", Member::Directory},
                                          {"first.txt", "a later copy"},
                                          {"bad-size.txt", "xyz"},
                                          {"../up.txt", "up"}});
    FileInfo bad_size = info_of("xyz");
    // The digest stays that of "xyz"; only the size is wrong, 4 for a member of 3 bytes.
    bad_size.size = 4;
    const FileInfos wanted{{RelPath("dir/second.txt"), info_of("second")},
                           {RelPath("missing.txt"), info_of("m")},
                           {RelPath("first.txt"), info_of("first")},
                           {RelPath("dir"), info_of("")},
                           {RelPath("bad-size.txt"), bad_size},
                           {RelPath("../up.txt"), info_of("up")}};
    std::vector<std::pair<std::string, std::string>> seen;  // path, failure text
    // Adds up the sizes from the manifest for failures as well as successes, as a progress display
    // would. Here both sums come to 6 + 1 + 5 + 0 + 4 + 2 = 18.
    std::int64_t advanced = 0;
    TarXzArchive(archive)
        .extract(refs_of(wanted), dir.path() / "dest",
                 [&](const RelPath& path, const FileInfo& info, const std::exception_ptr& error) {
                     seen.emplace_back(path.str(), Core::error_text(error));
                     advanced += info.size;
                 })
        .wait();
    // The order is that of the archive, not of `wanted`. "missing.txt" comes last although it is
    // second in `wanted`, since its absence is known only when the pass has reached the end.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"first.txt", ""},
        {"dir", "the archive member is a directory, not a regular file"},
        {"dir/second.txt", ""},
        {"bad-size.txt", "the archive member has 3 bytes, the manifest says 4"},
        {"../up.txt", "'../up.txt' lies outside the destination directory"},
        {"missing.txt", "no member 'missing.txt' in the archive"},
    };
    EXPECT_EQ(seen, expected);
    std::int64_t total = 0;
    for (const auto& [path, info] : wanted) total += info.size;
    EXPECT_EQ(advanced, total);
    EXPECT_EQ(TempDir::read_file(dir.path() / "dest" / "first.txt"), "first");
    // A fixed time in the past, so the file's time must have been set explicitly and is not simply
    // the moment of writing.
    EXPECT_EQ(Core::FileTools::get_file_utc_mtime(dir.path() / "dest" / "first.txt"),
              (Core::DateTime{{2022, 2, 3}, {3, 5, 6, 7000, 0}}));
    EXPECT_FALSE(fs::exists(dir.path() / "dest" / "bad-size.txt"));
    // This is where "../up.txt" would land when joined to "dest".
    EXPECT_FALSE(fs::exists(dir.path() / "up.txt"));
}

#ifndef _WIN32
/// Files written by this process fail with EFBIG beyond `bytes` while it
/// lives, instead of filling the disk.
class FileSizeLimit {
  public:
    // The limit holds for all threads of the process, so decoding and writing threads fall under
    // it too.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Comes before the limit is lowered: the default action of SIGXFSZ ends the process,
        // whereas with the signal ignored the write call returns EFBIG.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit goes down. A lowered hard limit could not be raised again without
        // privilege, and the destructor could not restore it.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order, so there is no moment at which the low limit meets
    // the default signal action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    // Both the soft and the hard limit as they were before, used as the base of the lowered one
    // and for the restore.
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};
#endif

TEST(TarXzArchive, MemberLargerThanTheManifestSaysIsRefusedBeforeItIsWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit of a process's file size to stop a runaway write";
#else
    TempDir dir;
    const fs::path archive = dir.path() / "a.tar.xz";
    const std::string ten = "0123456789";
    // A few hundred bytes of archive that claim a terabyte.
    test_support::write_archive(archive,
                                {{"sparse.bin", ten, Member::File, "", std::int64_t{1} << 40},
                                 {"long.txt", std::string(100, 'x')}});
    const FileInfos wanted{{RelPath("sparse.bin"), info_of(ten)},
                           {RelPath("long.txt"), info_of(ten)}};
    std::vector<std::string> failures;
    {
        // 16 MiB. If the size check came too late, the write would fail here with another error
        // text and the comparison below would show it. The limit ends with this block, before the
        // expectations run.
        FileSizeLimit limit(16 << 20);
        TarXzArchive(archive)
            .extract(refs_of(wanted), dir.path() / "dest",
                     [&](const RelPath&, const FileInfo&, const std::exception_ptr& error) {
                         failures.push_back(Core::error_text(error));
                     })
            .wait();
    }
    EXPECT_EQ(failures, (std::vector<std::string>{
                            "the archive member has 1099511627776 bytes, the manifest says 10",
                            "the archive member has 100 bytes, the manifest says 10"}));
    // Whether the destination directory is created for a pass without results is left open; it
    // just must not hold anything.
    EXPECT_TRUE(!fs::exists(dir.path() / "dest") || fs::is_empty(dir.path() / "dest"));
#endif
}

/// The bytes that this process has read from files so far.
std::int64_t bytes_read() {
    // This file exists on Linux. Elsewhere the stream fails to open, the loop is not entered and
    // the result is -1, which the callers take as a reason to skip.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        // Counts what read calls returned, including data served from the page cache, so an
        // archive written a moment ago still counts in full.
        if (key == "rchar:") return value;
    }
    return -1;
}

TEST(TarXzArchive, StopsReadingOnceEveryWantedFileIsOut) {
    TempDir dir;
    std::mt19937 random(5);
    // Random bytes do not compress, which keeps the archive near 1.5 MB. The fixed seed of the
    // generator makes each run use the same bytes.
    std::string noise(1'500'000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    test_support::write_archive(dir.path() / "a.tar.xz",
                                {{"wanted.txt", "here"}, {"noise.bin", noise}});
    if (bytes_read() < 0) GTEST_SKIP() << "the system does not count the bytes read";
    std::vector<std::string> failures;
    const std::int64_t before = bytes_read();
    {
        // Opened after `before` was taken, so the bytes read while opening count as well.
        TarXzArchive archive(dir.path() / "a.tar.xz");
        const FileInfos wanted{{RelPath("wanted.txt"), info_of("here")}};
        archive
            .extract(refs_of(wanted), dir.path() / "dest",
                     [&](const RelPath&, const FileInfo&, const std::exception_ptr& error) {
                         failures.push_back(Core::error_text(error));
                     })
            .wait();
    }
    // The archive is 1.5 MB; the pass reads its first blocks only.
    EXPECT_LT(bytes_read() - before, 700'000);
    // One callback with an empty error text, which means success; a second report or a failure
    // would change the list.
    EXPECT_EQ(failures, std::vector<std::string>{""});
    EXPECT_EQ(TempDir::read_file(dir.path() / "dest" / "wanted.txt"), "here");
}

TEST(TarXzArchive, RefusesANamedPipe) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file systems hold no named pipes";
#else
    TempDir dir;
    const fs::path pipe = dir.path() / "pipe.tar.xz";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    test_support::PipeWriter writer(pipe, 1);
    // The message matters here as well as the type, hence a try block instead of EXPECT_THROW.
    try {
        TarXzArchive archive(pipe);
        ADD_FAILURE() << "opened";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot read tar+xz archive '" + pipe.string() + "': it is not a regular file");
    }
#endif
}

TEST(TarXzArchive, InterruptEndsThePassWithoutLeftovers) {
    TempDir dir;
    const fs::path archive = dir.path() / "a.tar.xz";
    test_support::write_archive(archive, {{"a.txt", "a"}, {"b.txt", "b"}});
    std::vector<std::string> done;
    // Lives beyond the interrupted pass, so the checks of the directory below run while the
    // archive object still exists.
    TarXzArchive tar(archive);
    const FileInfos wanted{{RelPath("a.txt"), info_of("a")}, {RelPath("b.txt"), info_of("b")}};
    EXPECT_THROW(tar.extract(refs_of(wanted), dir.path() / "dest",
                             [&](const RelPath& path, const FileInfo&, const std::exception_ptr&) {
                                 done.push_back(path.str());
                                 // Asked for from inside the callback for "a.txt". The pass has to
                                 // notice it before it reports "b.txt" and then leave wait() with
                                 // UserBreak.
                                 Core::request_user_break();
                             })
                     .wait(),
                 Core::UserBreak);
    EXPECT_EQ(done, std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(fs::exists(dir.path() / "dest" / "b.txt"));
    // One entry, "a.txt" itself: a temporary file left behind for "b.txt" would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "dest"), fs::directory_iterator()),
              1);
}

/// Extracts `wanted` from `archive` into `dest` with an interrupt once
/// `after` files are done, which must end the extraction with UserBreak;
/// gives the number of files done.
int extract_interrupted(const fs::path& archive, const FileInfos& wanted, const fs::path& dest,
                        int after) {
    int done = 0;
    EXPECT_THROW(TarXzArchive(archive)
                     .extract(refs_of(wanted), dest,
                              [&](const RelPath&, const FileInfo&, const std::exception_ptr&) {
                                  // The equality makes the request happen once, even if further
                                  // callbacks still come. With `after` above the number of wanted
                                  // files it would not happen at all, and the expectation of
                                  // UserBreak would fail.
                                  if (++done == after) Core::request_user_break();
                              })
                     .wait(),
                 Core::UserBreak);
    // The throw must have used up the request. One still pending would be raised here instead of
    // breaking some later extraction.
    Core::check_user_break();  // nothing pending
    return done;
}

TEST(TarXzArchive, ArchiveInBlocksIsDecodedInParallelAndAnInterruptEndsItsThreads) {
    TempDir dir;
    std::mt19937 random(11);
    std::vector<Member> members;
    FileInfos every;
    for (int i = 0; i < 40; ++i) {
        // The sizes run from 100,000 to 100,039 bytes, so members differ in length as well as
        // content and a mix-up would show.
        const std::string content = random_content(random, 100'000 + i);
        members.push_back({"f" + std::to_string(i) + ".bin", content});
        every.insert_or_assign(RelPath(members.back().name), info_of(content));
    }
    const fs::path archive = dir.path() / "a.tar.xz";
    // Several threads can work on an xz stream only if it is cut into blocks. About 4 MB of
    // members in blocks of 256 KiB give some 16 blocks, and many members cross from one block into
    // the next.
    test_support::write_archive(archive, members, false, 256 * 1024);
    // The baseline for the comparison at the end of the test, taken before an extraction can start
    // a thread.
    const std::size_t threads_before = thread_count();

    // Every other file, out of a stream decoded by several threads.
    FileInfos wanted;
    // The skipped members lie between the wanted ones, so the reader has to step over their data
    // and find the next header again.
    for (int i = 0; i < 40; i += 2)
        wanted.insert_or_assign(RelPath(members[i].name), info_of(members[i].content));
    std::vector<std::string> failures;
    TarXzArchive(archive)
        .extract(refs_of(wanted), dir.path() / "all",
                 [&](const RelPath&, const FileInfo&, const std::exception_ptr& error) {
                     failures.push_back(Core::error_text(error));
                 })
        .wait();
    EXPECT_EQ(failures, std::vector<std::string>(20, ""));
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(members[i].name);
        const fs::path file = dir.path() / "all" / members[i].name;
        if (i % 2 == 0) {
            EXPECT_EQ(TempDir::read_file(file), members[i].content);
        } else {
            // An unwanted member must not be written, although its data was decoded along the way.
            EXPECT_FALSE(fs::exists(file));
        }
    }

    // An interrupt after the third file: no other file, no temporary file,
    // no decoding thread left.
    EXPECT_EQ(extract_interrupted(archive, every, dir.path() / "broken", 3), 3);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir.path() / "broken"), fs::directory_iterator()), 3);
    // Equal only if the decoding threads have ended by the time the interrupted extraction has
    // returned to the caller.
    EXPECT_EQ(thread_count(), threads_before);
}

TEST(TarXzArchive, MemberIndexDecodesOnlyTheBlocksOfTheWantedMembers) {
    if (bytes_read() < 0) GTEST_SKIP() << "the system does not count the bytes read";
    TempDir dir;
    std::mt19937 random(13);
    std::vector<Member> members;
    FileInfos wanted;
    for (int i = 0; i < 80; ++i) {
        const std::string content = random_content(random, 100'000);
        members.push_back({"d/f" + std::to_string(i), content});
        // Two neighbours and one far away.
        if (i == 5 || i == 6 || i == 30)
            wanted.insert_or_assign(RelPath(members.back().name), info_of(content));
    }
    const fs::path archive = dir.path() / "a.tar.xz";
    // The positions come from the writer, counted in the unpacked tar and not in the compressed
    // file, so the index built from them is right by construction.
    const std::vector<std::uint64_t> offsets =
        test_support::write_archive(archive, members, false, 256 * 1024);
    MemberIndex good{fs::file_size(archive), offsets.back(), {}};
    for (std::size_t i = 0; i < members.size(); ++i)
        good.members.push_back({members[i].name, offsets[i]});

    // `partial`: the blocks of the wanted members are decoded; `again`: then
    // the whole archive, for what they did not give.
    const struct Case {
        const char* what;
        // Applied to a fresh copy of the good index. The last case moves member 31 back by 50,000
        // bytes: member 30, which is wanted, then seems to end there, about halfway through its
        // 100,000 bytes, although its own entry is still right.
        std::function<void(MemberIndex&)> change;
        bool partial, again;
    } cases[] = {
        {"the archive's index", [](MemberIndex&) {}, true, false},
        {"the index of another archive", [](MemberIndex& index) { ++index.archive_size; }, false,
         false},
        {"an index that lacks a wanted member",
         [](MemberIndex& index) { index.members[30].name = "x"; }, false, false},
        // No tar header where the parts start: not read as an archive.
        {"an index that points elsewhere",
         [](MemberIndex& index) {
             // A tar header takes 512 bytes, so each position now points past the start of the
             // member's header.
             for (auto& m : index.members) m.offset += 512;
         },
         true, false},
        // The member's data ends too early in the parts decoded.
        {"an index that cuts a member short",
         [](MemberIndex& index) { index.members[31].offset -= 50'000; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemberIndex index = good;
        c.change(index);
        // Has to be on disk before the archive is opened below. Each round overwrites the index of
        // the one before.
        write_member_index(member_index_file(archive), index);
        const fs::path dest = dir.path() / "dest";
        // Files left from the previous round have the right content and would hide an extraction
        // that wrote nothing.
        fs::remove_all(dest);
        auto handler = std::make_shared<Core::Logging::testing::CaptureHandler>();
        Core::Logging::Logger& log = Core::Logging::get_logger("veruvizaver.extract");
        const int level = log.level();
        // The messages looked for may be below the logger's usual level. Level and handler are put
        // back after the pass because the logger is shared with other tests.
        log.setLevel(Core::Logging::DEBUG);
        log.addHandler(handler);
        std::vector<std::string> failures;
        const std::int64_t before = bytes_read();
        TarXzArchive(archive)
            .extract(refs_of(wanted), dest,
                     [&](const RelPath&, const FileInfo&, const std::exception_ptr& error) {
                         failures.push_back(Core::error_text(error));
                     })
            .wait();
        // Taken before the extracted files are read back below, since those reads would count too.
        const std::int64_t read = bytes_read() - before;
        log.removeHandler(handler);
        log.setLevel(level);

        // Whatever the index says, the three files must come out right: a bad index may cost time
        // but not change the result.
        EXPECT_EQ(failures, std::vector<std::string>(3, ""));
        for (int i : {5, 6, 30})
            EXPECT_EQ(TempDir::read_file(dest / members[i].name), members[i].content);
        // Three files but two parts: members 5 and 6 lie side by side, while member 30 starts some
        // 2.3 MB after the end of member 6.
        const std::string parts = "Decoding 2 parts of " + archive.string() + " (";
        const std::string again =
            "The blocks that the member index of " + archive.string() + " points to did not give";
        bool logged = false, logged_again = false;
        // rfind with position 0 tests for a prefix. The rest of each message is left out of the
        // comparison.
        for (const auto& r : handler->records) {
            logged = logged || r.message.rfind(parts, 0) == 0;
            logged_again = logged_again || r.message.rfind(again, 0) == 0;
        }
        EXPECT_EQ(logged, c.partial);
        EXPECT_EQ(logged_again, c.again);
        // Opening the archive decodes its first blocks; then only those
        // of the wanted members.
        if (std::string(c.what) == "the archive's index") {
            EXPECT_LT(read, static_cast<std::int64_t>(fs::file_size(archive) / 3));
        }
    }

    // An interrupt after the first file while the threads decode the wanted
    // blocks: that file only, no temporary file, no thread left.
    write_member_index(member_index_file(archive), good);
    const std::size_t threads_before = thread_count();
    EXPECT_EQ(extract_interrupted(archive, wanted, dir.path() / "broken", 1), 1);
    std::vector<std::string> left;
    // The walk is recursive because the members lie in "d", and it keeps regular files only so
    // that the directory itself does not count. A temporary file at any depth would show up.
    for (const auto& e : fs::recursive_directory_iterator(dir.path() / "broken"))
        if (e.is_regular_file())
            left.push_back(e.path().lexically_relative(dir.path()).generic_string());
    // "f5" is the first wanted member in the archive, and results are handed over in that order
    // although several threads decode.
    EXPECT_EQ(left, std::vector<std::string>{"broken/d/f5"});
    EXPECT_EQ(thread_count(), threads_before);
}

TEST(TarXzArchive, RefusesWhatIsNoTarXz) {
    TempDir dir;
    dir.write("plain.txt", "just text");
    test_support::write_archive(dir.path() / "a.7z", {{"a.txt", "a"}}, true);
    for (const char* name : {"plain.txt", "a.7z"}) {
        SCOPED_TRACE(name);
        try {
            TarXzArchive archive(dir.path() / name);
            ADD_FAILURE() << "opened";
        } catch (const ArchiveError& e) {
            // Only the start of the message is fixed; the reason after it may differ between plain
            // text and another archive format.
            EXPECT_EQ(std::string(e.what()).rfind(
                          "Cannot read tar+xz archive '" + (dir.path() / name).string() + "': ", 0),
                      0u)
                << e.what();
        }
    }
    // A file that does not exist is reported as a system error, apart from the refusals of content
    // above.
    EXPECT_THROW(TarXzArchive(dir.path() / "missing.tar.xz"), Core::OSError);
}

using ExtractLzma = Quiet;

TEST_F(ExtractLzma, LogsEachFailureAndRaisesTheListOfBadFiles) {
    TempDir dir;
    const fs::path archive = dir.path() / "a.tar.xz";
    // One member for each outcome: a regular file, a link that must be refused, and "gone.txt"
    // from the manifest, which is not packed at all.
    test_support::write_archive(archive,
                                {{"good.txt", "good"}, {"link", "", Member::Symlink, "/etc"}});
    Manifest manifest;
    manifest.binaries = {{RelPath("good.txt"), info_of("good")},
                         {RelPath("link"), info_of("x")},
                         {RelPath("gone.txt"), info_of("g")}};
    auto handler = std::make_shared<Core::Logging::testing::CaptureHandler>();
    Core::Logging::Logger& log = Core::Logging::get_logger("veruvizaver.extract");
    const int level = log.level();
    log.setLevel(Core::Logging::DEBUG);
    log.addHandler(handler);
    // Stays empty if nothing is thrown, and the comparison below then fails.
    std::string message;
    try {
        _extract_lzma_archive(archive, dir.path() / "dest", manifest);
    } catch (const Core::UserError& e) {
        message = e.what();
    }
    log.removeHandler(handler);
    log.setLevel(level);

    EXPECT_EQ(message, "Failed to decompress: 2 files:\n    link\n    gone.txt");
    std::vector<std::string> errors;
    for (const auto& r : handler->records) {
        if (r.levelname == "ERROR") errors.push_back(r.message);
    }
    // Each failure is logged by itself, and the text of the exception follows as the last error.
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "Error extracting link: the archive member is a symbolic link to '/etc'; only "
                  "regular files are extracted",
                  "Error extracting gone.txt: no member 'gone.txt' in the archive", message}));
    // Stops the test here if there are fewer records, since the lines below index the first four.
    ASSERT_GE(handler->records.size(), 4u);
    // The archive is opened first; it is one xz block.
    EXPECT_EQ(handler->records[0].message,
              "Decoding " + archive.string() + " in one thread: the archive is one xz block");
    EXPECT_EQ(handler->records[0].levelname, "DEBUG");
    EXPECT_EQ(handler->records[1].message, "Checking existing files...");
    // None of the files is in place yet, so all count: 4 + 1 + 1 = 6 bytes.
    EXPECT_EQ(handler->records[2].message, "3 files (6 bytes) to be decompressed.");
    EXPECT_EQ(handler->records[3].message, "Decompressing " + archive.string());
}

TEST_F(ExtractLzma, ControlCharactersOfNamesReachNeitherMessageNorLog) {
    TempDir dir;
    test_support::write_archive(dir.path() / "a.tar.xz", {{"good.txt", "good"}});
    Manifest manifest;
    // Written raw to a terminal, ESC [2J clears the screen and a carriage return lets later text
    // overwrite the line. Names with such characters must appear quoted and escaped; the names in
    // the previous test stay without quotes.
    manifest.binaries = {{RelPath("good.txt"), info_of("good")},
                         {RelPath("clear\x1b[2J.txt"), info_of("x")},
                         {RelPath("cr\rbell\x07"), info_of("y")}};
    auto handler = std::make_shared<Core::Logging::testing::CaptureHandler>();
    Core::Logging::Logger& log = Core::Logging::get_logger("veruvizaver.extract");
    log.addHandler(handler);
    std::string message;
    try {
        _extract_lzma_archive(dir.path() / "a.tar.xz", dir.path() / "dest", manifest);
    } catch (const Core::UserError& e) {
        message = e.what();
    }
    log.removeHandler(handler);
    // The doubled backslashes stand for one backslash in the message, so the escape byte shows as
    // four visible characters.
    EXPECT_EQ(message,
              "Failed to decompress: 2 files:\n    'clear\\x1b[2J.txt'\n    'cr\\rbell\\x07'");
    std::vector<std::string> errors;
    for (const auto& r : handler->records) {
        if (r.levelname == "ERROR") errors.push_back(r.message);
    }
    EXPECT_EQ(
        errors,
        (std::vector<std::string>{
            "Error extracting 'clear\\x1b[2J.txt': no member 'clear\\x1b[2J.txt' in the archive",
            "Error extracting 'cr\\rbell\\x07': no member 'cr\\rbell\\x07' in the archive",
            message}));
}

TEST_F(ExtractLzma, AllInPlaceGivesZeroButTheArchiveIsOpenedFirst) {
    TempDir dir;
    dir.write("dest/a.txt", "a");
    Manifest manifest;
    manifest.binaries = {{RelPath("a.txt"), info_of("a")}};
    test_support::write_archive(dir.path() / "a.tar.xz", {{"a.txt", "a"}});
    // Nothing needs to be extracted, so the count returned is zero.
    EXPECT_EQ(_extract_lzma_archive(dir.path() / "a.tar.xz", dir.path() / "dest", manifest), 0u);
    // "dest/a.txt" is still in place and no data would be needed, yet the missing archive must be
    // reported. A check of the files before the archive is opened would return zero here.
    EXPECT_THROW(
        _extract_lzma_archive(dir.path() / "missing.tar.xz", dir.path() / "dest", manifest),
        Core::OSError);
}

TEST(ExtractArchive, TableOfExtractors) {
    std::vector<std::string> names;
    for (const auto& [name, extractor] : _archive_extractors()) names.push_back(name);
    // Fixes the names and their order in the table, so adding or renaming an extractor means
    // changing this list too.
    EXPECT_EQ(names, (std::vector<std::string>{"7zip", "lzma"}));
    try {
        // Without a name the lookup fails with the key shown as "None". The file "a" does not
        // exist, so a KeyError instead of an OSError shows that the name is looked up before the
        // archive is opened.
        extract_archive("a", std::nullopt, "d", Manifest{});
        FAIL() << "extracted";
    } catch (const Core::KeyError& e) {
        EXPECT_STREQ(e.what(), "None");
    }
}

}  // namespace
}  // namespace zazodeverovev::impl
