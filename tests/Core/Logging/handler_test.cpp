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
    log.error("second\nline");
    EXPECT_EQ(read_file((dir.path() / "app.log").string()), "INFO first\nERROR second\nline\n");
    EXPECT_TRUE(fs::path(handler->baseFilename()).is_absolute());
}

TEST(FileHandler, ModesDelayAndReopening) {
    TempDir dir;
    std::string name = (dir.path() / "app.log").string();
    { std::ofstream(name, std::ios::binary) << "old\n"; }
    auto append = std::make_shared<FileHandler>(name);
    Logger& log = testing::logger_for("modes", append);
    log.info("appended");
    EXPECT_EQ(read_file(name), "old\nappended\n");
    append->close();
    log.info("after close");
    EXPECT_EQ(read_file(name), "old\nappended\nafter close\n")
        << "a closed appending handler opens its file again";

    auto truncate = std::make_shared<FileHandler>(name, FileHandler::Options{.mode = "w"});
    EXPECT_EQ(read_file(name), "");

    std::string delayed = (dir.path() / "delayed.log").string();
    auto lazy = std::make_shared<FileHandler>(delayed, FileHandler::Options{.delay = true});
    EXPECT_FALSE(fs::exists(delayed));
    testing::logger_for("delay", lazy).warning("now");
    EXPECT_EQ(read_file(delayed), "now\n");
}

TEST(FileHandler, RefusesWhatItCannotOpenOrEncode) {
    TempDir dir;
    EXPECT_THROW(FileHandler((dir.path() / "missing/dir/app.log").string()), OSError);
    try {
        FileHandler h((dir.path() / "x.log").string(), FileHandler::Options{.encoding = "latin-1"});
        FAIL() << "no failure";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "unsupported log file encoding 'latin-1'");
    }
    FileHandler utf8((dir.path() / "y.log").string(), FileHandler::Options{.encoding = "UTF-8"});
}

TEST(FileHandler, ConcurrentRecordsStayWholeLines) {
    TempDir dir;
    auto handler = std::make_shared<FileHandler>((dir.path() / "threads.log").string());
    handler->setFormatter(std::make_shared<Formatter>("%(threadName)s %(message)s end"));
    Logger& log = testing::logger_for("threads", handler);
    constexpr int threads = 4, records = 10000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&log, t] {
            set_thread_name("worker-" + std::to_string(t));
            for (int i = 0; i < records; ++i)
                log.info("record %d of thread %d with some padding text", i, t);
        });
    }
    for (auto& w : workers) w.join();

    std::ifstream in((dir.path() / "threads.log").string());
    std::regex line_form(R"(worker-(\d) record (\d+) of thread (\d) with some padding text end)");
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
    auto to_stderr = std::make_shared<StreamHandler>();
    EXPECT_EQ(to_stderr->stream()->name(), "<stderr>");
}

}  // namespace
}  // namespace Core::Logging
