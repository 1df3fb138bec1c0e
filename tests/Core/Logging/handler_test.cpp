/*
 * Sends records through loggers into real files in temporary directories and into captured console
 * streams, then compares the exact output. The files are mostly read while their handler is still
 * open, so the tests need a record to be in the file by the time the logging call returns. Closing
 * a handler is not final: a later record opens the file again, and several tests use this to check
 * appending and byte order marks.
 */
#include "Core/Logging/handler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "Core/Logging/formatter.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/console_stream.hpp"
#include "Core/error.hpp"
#include "capture_handler.hpp"
#include "support/temp_dir.hpp"

namespace Core::Logging {
namespace {

namespace fs = std::filesystem;

using ::test_support::TempDir;

// Binary mode keeps line ends, byte order marks and zero bytes as they are on disk, which the
// encoding tests compare byte by byte.
std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileHandler, WritesEachRecordAsALineAndTheFileIsCurrent) {
    TempDir dir;
    auto handler = std::make_shared<FileHandler>((dir.path() / "app.log").string());
    handler->setFormatter(std::make_shared<Formatter>("%(levelname)s %(message)s"));
    Logger& log = testing::logger_for("file", handler);
    log.info("first");
    EXPECT_EQ(read_file((dir.path() / "app.log").string()), "INFO first\n");
    // The line break inside the message is written as it stands: the second line gets no level
    // name of its own, and one line end follows the whole record.
    log.error("second\nline");
    EXPECT_EQ(read_file((dir.path() / "app.log").string()), "INFO first\nERROR second\nline\n");
    EXPECT_TRUE(fs::path(handler->baseFilename()).is_absolute());
}

TEST(FileHandler, ModesDelayAndReopening) {
    TempDir dir;
    std::string name = (dir.path() / "app.log").string();
    { std::ofstream(name, std::ios::binary) << "old\n"; }
    // The default mode appends, so the text already in the file must survive.
    auto append = std::make_shared<FileHandler>(name);
    Logger& log = testing::logger_for("modes", append);
    log.info("appended");
    EXPECT_EQ(read_file(name), "old\nappended\n");
    append->close();
    log.info("after close");
    EXPECT_EQ(read_file(name), "old\nappended\nafter close\n")
        << "a closed appending handler opens its file again";

    // Mode "w" without delay empties the file on construction, before any record arrives.
    auto truncate = std::make_shared<FileHandler>(name, FileHandler::Options{.mode = "w"});
    EXPECT_EQ(read_file(name), "");

    std::string delayed = (dir.path() / "delayed.log").string();
    // With delay the constructor leaves the disk alone, and the first record creates the file.
    auto lazy = std::make_shared<FileHandler>(delayed, FileHandler::Options{.delay = true});
    EXPECT_FALSE(fs::exists(delayed));
    testing::logger_for("delay", lazy).warning("now");
    EXPECT_EQ(read_file(delayed), "now\n");
}

TEST(FileHandler, RefusesWhatItCannotOpenOrEncode) {
    TempDir dir;
    // Without delay the file is opened in the constructor, so a missing directory shows up there
    // and not at the first record.
    EXPECT_THROW(FileHandler((dir.path() / "missing/dir/app.log").string()), OSError);
    try {
        FileHandler h((dir.path() / "x.log").string(), FileHandler::Options{.encoding = "klingon"});
        FAIL() << "no failure";
    } catch (const LookupError& e) {
        EXPECT_STREQ(e.what(), "unknown encoding: 'klingon'");
    }
    // The encoding name has to be checked before the file is opened; otherwise a refused handler
    // would leave an empty file behind.
    EXPECT_FALSE(fs::exists(dir.path() / "x.log"));
}

TEST(FileHandler, WritesInTheGivenEncodingAndReplacesWhatItCannotHold) {
    // "Žluť é € 𝄞": cp1250 holds all but the last, Latin-1 only "é".
    const std::string text = "\xc5\xbdlu\xc5\xa5 \xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e";
    // A character the encoding lacks becomes one "?", however many UTF-8 bytes it has: the last
    // symbol takes four bytes but gives a single mark. In UTF-16 it takes two units, d834 and
    // dd1e. The UTF-16 texts hold zero bytes, so their lengths are given: 12 units make 24 bytes,
    // and the byte order mark brings 26.
    const struct {
        const char* encoding;
        std::string bytes;
    } cases[] = {
        {"UTF-8", text + "\n"},
        {"latin-1", "?lu? \xe9 ? ?\n"},
        {"ascii", "?lu? ? ? ?\n"},
        {"cp1250", "\x8elu\x9d \xe9 \x80 ?\n"},
        {"windows-1252", "\x8elu? \xe9 \x80 ?\n"},
        {"utf-8-sig", "\xef\xbb\xbf" + text + "\n"},
        {"utf-16-be",
         std::string("\x01\x7d\0l\0u\x01\x65\0 \0\xe9\0 \x20\xac\0 \xd8\x34\xdd\x1e\0\n", 24)},
        {"utf-16",
         std::string("\xff\xfe}\x01l\0u\0e\x01 \0\xe9\0 \0\xac\x20 \0\x34\xd8\x1e\xdd\n\0", 26)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        TempDir dir;
        const std::string name = (dir.path() / "app.log").string();
        auto handler =
            std::make_shared<FileHandler>(name, FileHandler::Options{.encoding = c.encoding});
        Logger& log = testing::logger_for("encoded", handler);
        log.info("%s", text);
        EXPECT_EQ(read_file(name), c.bytes);
    }
}

TEST(FileHandler, AByteOrderMarkOnlyAtTheStartOfTheFile) {
    TempDir dir;
    const std::string name = (dir.path() / "app.log").string();
    // The literal is split because an "a" right after "\xfe" would be read as another hex digit.
    // Its length of 6 is the mark plus two characters of two bytes.
    const std::string a(
        "\xff\xfe"
        "a\0\n\0",
        6);
    const std::string b("b\0\n\0", 4);
    auto handler = std::make_shared<FileHandler>(name, FileHandler::Options{.encoding = "utf-16"});
    Logger& log = testing::logger_for("marked", handler);
    log.info("a");
    // Opened again after closing, and by another handler: appended without
    // a second mark.
    handler->close();
    log.info("b");
    EXPECT_EQ(read_file(name), a + b);
    handler->close();
    // The other spelling of the name must lead to the same encoding.
    auto second = std::make_shared<FileHandler>(name, FileHandler::Options{.encoding = "UTF16"});
    testing::logger_for("marked.again", second).info("b");
    EXPECT_EQ(read_file(name), a + b + b);
    // Emptied by "w": the mark comes first again.
    auto truncating = std::make_shared<FileHandler>(
        name, FileHandler::Options{.mode = "w", .encoding = "utf-16"});
    testing::logger_for("marked.new", truncating).info("a");
    EXPECT_EQ(read_file(name), a);
}

TEST(FileHandler, ConcurrentRecordsStayWholeLines) {
    TempDir dir;
    auto handler = std::make_shared<FileHandler>((dir.path() / "threads.log").string());
    // The thread's name comes from the record and its number from the message, so a line that
    // mixes two threads can be told by comparing them.
    handler->setFormatter(std::make_shared<Formatter>("%(threadName)s %(message)s end"));
    Logger& log = testing::logger_for("threads", handler);
    constexpr int threads = 4, records = 10000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The number is captured by value, since the loop changes it while the workers run. The
        // logger may be captured by reference because the threads are joined before the test ends.
        workers.emplace_back([&log, t] {
            set_thread_name("worker-" + std::to_string(t));
            for (int i = 0; i < records; ++i)
                log.info("record %d of thread %d with some padding text", i, t);
        });
    }
    for (auto& w : workers) w.join();

    std::ifstream in((dir.path() / "threads.log").string());
    std::regex line_form(R"(worker-(\d) record (\d+) of thread (\d) with some padding text end)");
    // One set of record numbers per thread. A lost record makes its set too small, and a repeated
    // one raises the line count without enlarging the set, so 40000 lines with 10000 numbers in
    // each set mean that each record came exactly once. The order of lines is not checked.
    std::vector<std::set<int>> seen(threads);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, line_form)) << "line " << lines << ": " << line;
        ASSERT_EQ(m[1], m[3]);
        seen[static_cast<size_t>(std::stoi(m[1]))].insert(std::stoi(m[2]));
    }
    EXPECT_EQ(lines, threads * records);
    for (const auto& s : seen) EXPECT_EQ(s.size(), static_cast<size_t>(records));
}

TEST(StreamHandler, WritesThroughThePreparedConsoleStreams) {
    // The handler is made once, before either capture, so the choice to strip escape sequences has
    // to be made when writing and not when the handler is built.
    auto handler = std::make_shared<StreamHandler>(stdout_log_stream());
    Logger& log = testing::logger_for("console", handler);
    {
        CapturedStream out(stdout_stream(), false);
        log.warning("\x1b[31mred\x1b[0m text");
        EXPECT_EQ(out.text(), "red text\n") << "escape sequences are removed when not a terminal";
    }
    {
        CapturedStream out(stdout_stream(), true);
        log.warning("\x1b[31mred\x1b[0m");
        EXPECT_EQ(out.text(), "\x1b[31mred\x1b[0m\n");
    }
    // Without an argument the handler writes to standard error.
    auto to_stderr = std::make_shared<StreamHandler>();
    EXPECT_EQ(to_stderr->stream()->name(), "<stderr>");
}

}  // namespace
}  // namespace Core::Logging
