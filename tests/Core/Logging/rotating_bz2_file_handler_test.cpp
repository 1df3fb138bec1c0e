/*
 * Checks a handler that writes the same records to a plain file and to a bzip2 file beside it, and
 * starts both anew when the plain one would reach a size limit. The tests log numbered lines of
 * known length, work out which records belong to which period, and compare the plain file, the
 * compressed file and the numbered backups. The plain file is read at any time, but the current
 * compressed one after the handler is closed, when its stream is complete.
 */
#include "Core/Logging/rotating_bz2_file_handler.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Core/Logging/dict_config.hpp"
#include "Core/Logging/formatter.hpp"
#include "Core/Logging/logger.hpp"
#include "capture_handler.hpp"
#include "logging_fixture.hpp"
#include "support/bzip2.hpp"
#include "support/temp_dir.hpp"

namespace Core::Logging {
namespace {

namespace fs = std::filesystem;

using ::test_support::bzip2_decompress;
using ::test_support::bzip2_stream_count;
using ::test_support::TempDir;

/// A record of 100 characters with its line end.
std::string long_line(int i) {
    // "record 001 " has 11 characters; dots fill it up to 99 and the line end makes 100. The tests
    // log the first 99, since the handler adds the line end itself.
    char head[32];
    std::snprintf(head, sizeof head, "record %03d ", i);
    std::string line = head;
    line.resize(99, '.');
    return line + "\n";
}

// Both ends are included, and the text is empty when first is greater than last.
std::string long_lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += long_line(i);
    return text;
}

// The directory must be declared first: the paths are built from it, and members are set up in
// order of declaration. A backup adds its number and the suffix once more to the compressed name,
// as in "x.log.bz2.1.bz2", and number 1 is the newest.
struct Bz2Files {
    TempDir dir;
    fs::path plain = dir.path() / "x.log";
    fs::path compressed = dir.path() / "x.log.bz2";
    fs::path backup(int i) const {
        return dir.path() / ("x.log.bz2." + std::to_string(i) + ".bz2");
    }
};

std::shared_ptr<RotatingBz2FileHandler> message_handler(const fs::path& file,
                                                        SizeRotatingHandler::Options options) {
    auto handler = std::make_shared<RotatingBz2FileHandler>(file.string(), options);
    handler->setFormatter(std::make_shared<Formatter>("%(message)s"));
    return handler;
}

TEST(RotatingBz2FileHandler, WithoutMaxBytesBothFilesGrowTogether) {
    Bz2Files files;
    // The default options set no limit, so 300 records of 100 characters cause no rollover.
    auto handler = message_handler(files.plain, {});
    EXPECT_EQ(handler->plainFilename(), files.plain.string());
    // The compressed file counts as the base, and the backups take their names from it.
    EXPECT_EQ(handler->baseFilename(), files.compressed.string());
    Logger& log = testing::logger_for("bz2.unbounded", handler);
    for (int i = 1; i <= 300; ++i) log.info("%s", long_line(i).substr(0, 99));
    EXPECT_EQ(TempDir::read_file(files.plain), long_lines(1, 300))
        << "the plain file is current at once";
    handler->close();
    EXPECT_EQ(bzip2_decompress(files.compressed), long_lines(1, 300));
    // Two entries in the directory: the plain and the compressed file, with no backup.
    EXPECT_EQ(std::distance(fs::directory_iterator(files.dir.path()), fs::directory_iterator()), 2);
}

TEST(RotatingBz2FileHandler, BackupsAreCompressedFilesThatShiftAndDrop) {
    Bz2Files files;
    // Nine records of 100 characters bring the plain file to 900; the tenth
    // would reach 1000 and starts a new period.
    auto handler = message_handler(files.plain, {.maxBytes = 1000, .backupCount = 2});
    Logger& log = testing::logger_for("bz2.shift", handler);
    // 37 is four full periods of nine plus one, so the last record opens a fifth period and stands
    // alone in both current files.
    for (int n = 1; n <= 37; ++n) {
        SCOPED_TRACE("after record " + std::to_string(n));
        log.info("%s", long_line(n).substr(0, 99));
        int period = (n - 1) / 9;  // records 9p+1 to 9p+9 share a period
        EXPECT_EQ(TempDir::read_file(files.plain), long_lines(9 * period + 1, n));
        if ((n - 1) % 9 != 0) continue;
        // A rollover has just happened (or the first record came): the closed
        // backups and the plain file hold each kept record once.
        for (int k = 1; k <= 2; ++k) {
            // Backup k holds the period k steps before the current one. After record 28 the period
            // is 3, so backup 1 holds records 19 to 27 and backup 2 holds 10 to 18, while 1 to 9
            // are gone. A negative number means that this backup does not exist yet.
            if (period - k < 0) {
                EXPECT_FALSE(fs::exists(files.backup(k)));
            } else {
                EXPECT_EQ(bzip2_decompress(files.backup(k)),
                          long_lines(9 * (period - k) + 1, 9 * (period - k) + 9));
            }
        }
        EXPECT_FALSE(fs::exists(files.backup(3)));
        EXPECT_FALSE(fs::exists(files.dir.path() / "x.log.1")) << "no plain backups";
    }
    handler->close();
    EXPECT_EQ(bzip2_decompress(files.compressed), long_line(37));
}

TEST(RotatingBz2FileHandler, CountsCharactersAndCompressesUtf8) {
    Bz2Files files;
    // "Žluť 01\n" is 8 characters in 10 bytes. A record goes to the plain
    // file while its size plus the record's characters stay below 49, so
    // five fit (40 + 8), where counting bytes would fit four.
    auto handler =
        message_handler(files.plain, {.maxBytes = 49, .backupCount = 3, .encoding = "utf-8"});
    Logger& log = testing::logger_for("bz2.utf8", handler);
    auto lines = [](int first, int last) {
        std::string text;
        for (int i = first; i <= last; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "\xc5\xbdlu\xc5\xa5 %02d\n", i);
            text += line;
        }
        return text;
    };
    for (int i = 1; i <= 12; ++i) log.info("\xc5\xbdlu\xc5\xa5 %02d", i);
    handler->close();
    // With five records to a period, twelve records make two rollovers. The third backup is
    // allowed but not reached yet.
    EXPECT_EQ(bzip2_decompress(files.backup(2)), lines(1, 5));
    EXPECT_EQ(bzip2_decompress(files.backup(1)), lines(6, 10));
    EXPECT_EQ(bzip2_decompress(files.compressed), lines(11, 12));
    EXPECT_EQ(TempDir::read_file(files.plain), lines(11, 12));
    EXPECT_FALSE(fs::exists(files.backup(3)));
}

TEST(RotatingBz2FileHandler, ThePlainFileInTheGivenEncodingTheCompressedOneInUtf8) {
    Bz2Files files;
    // The encoding is applied to the plain file alone. The last symbol has no place in cp1250 and
    // turns into "?" there, while the compressed file keeps it.
    auto handler = message_handler(files.plain, {.encoding = "cp1250"});
    Logger& log = testing::logger_for("bz2.cp1250", handler);
    log.info("\xc5\xbdlu\xc5\xa5 \xf0\x9d\x84\x9e");  // "Žluť 𝄞"
    handler->close();
    EXPECT_EQ(TempDir::read_file(files.plain), "\x8elu\x9d ?\n");
    EXPECT_EQ(bzip2_decompress(files.compressed), "\xc5\xbdlu\xc5\xa5 \xf0\x9d\x84\x9e\n");
}

TEST(RotatingBz2FileHandler, WithoutBackupsTheCompressedFileGetsAStreamPerPeriod) {
    Bz2Files files;
    auto handler = message_handler(files.plain, {.maxBytes = 1000, .backupCount = 0});
    Logger& log = testing::logger_for("bz2.streams", handler);
    for (int i = 1; i <= 15; ++i) log.info("%s", long_line(i).substr(0, 99));
    // Record 10 would bring the plain file to 1000, so it is emptied first. With no backups to
    // move the old text to, the compressed file goes on with a second stream, and bzip2 streams
    // placed one after another unpack as one text.
    EXPECT_EQ(TempDir::read_file(files.plain), long_lines(10, 15)) << "the plain file starts empty";
    handler->close();
    std::string compressed = TempDir::read_file(files.compressed);
    EXPECT_EQ(bzip2_stream_count(compressed), 2);
    EXPECT_EQ(bzip2_decompress(files.compressed), long_lines(1, 15));
    EXPECT_FALSE(fs::exists(files.backup(1)));

    // Opening again in mode "a" adds a third stream after what is there.
    auto again = message_handler(files.plain, {.maxBytes = 1000, .backupCount = 0});
    // The plain file holds six records, 600 characters, so the new one brings it to 700 and no
    // rollover follows.
    testing::logger_for("bz2.streams", again).info("%s", long_line(16).substr(0, 99));
    again->close();
    EXPECT_EQ(bzip2_stream_count(TempDir::read_file(files.compressed)), 3);
    EXPECT_EQ(bzip2_decompress(files.compressed), long_lines(1, 16));
    EXPECT_EQ(TempDir::read_file(files.plain), long_lines(10, 16));
}

TEST(RotatingBz2FileHandler, BothFilesFollowTheCurrentFormatterAndDelay) {
    Bz2Files files;
    auto handler = std::make_shared<RotatingBz2FileHandler>(
        (files.dir.path() / "new/x.log").string(), SizeRotatingHandler::Options{.delay = true});
    // The directory is made by the constructor even with delay; the two files wait for the first
    // record.
    EXPECT_TRUE(fs::is_directory(files.dir.path() / "new"));
    EXPECT_FALSE(fs::exists(files.dir.path() / "new/x.log"));
    EXPECT_FALSE(fs::exists(files.dir.path() / "new/x.log.bz2"));
    Logger& log = testing::logger_for("bz2.formatter", handler);
    log.warning("default format");
    // The formatter is changed between two records, and both files must show the change from the
    // next record on.
    handler->setFormatter(std::make_shared<Formatter>("%(levelname)s: %(message)s"));
    log.warning("set later");
    handler->close();
    std::string expected = "default format\nWARNING: set later\n";
    EXPECT_EQ(files.dir.read("new/x.log"), expected);
    EXPECT_EQ(bzip2_decompress(files.dir.path() / "new/x.log.bz2"), expected);
}

using RotatingBz2Config = testing::RootLoggingTest;

TEST_F(RotatingBz2Config, ADocumentNamesTheHandler) {
    TempDir dir;
    std::string name = (dir.path() / "logs/veruvizaver/x.log").string();
    // The key "()" names the class to build, and keys beside it such as "maxBytes" give its
    // options. The logger refers to the handler by its key "file", and the handler to the
    // formatter by "bare".
    dictConfig(Mapping{
        {"version", 1},
        {"formatters", Mapping{{"bare", Mapping{{"format", "%(name)s: %(message)s"}}}}},
        {"handlers", Mapping{{"file", Mapping{{"()", "Core.Logging.RotatingBz2FileHandler"},
                                              {"filename", name},
                                              {"mode", "a"},
                                              {"maxBytes", 50},
                                              {"backupCount", 2},
                                              {"delay", false},
                                              {"formatter", "bare"}}}}},
        {"loggers", Mapping{{"bz2.dict",
                             Mapping{{"level", "INFO"}, {"handlers", Sequence({Value("file")})}}}}},
    });
    Logger& log = get_logger("bz2.dict");
    ASSERT_EQ(log.handlers().size(), 1u);
    // Two lines make 38 characters; a third would bring 57, past the limit of 50, so it goes to a
    // new period.
    for (int i = 1; i <= 3; ++i)
        log.info("record %d", i);  // 19 characters a line: two fit below 50
    // The fixture closes the handlers of the root logger alone, so this one is closed here, which
    // also completes the compressed file before it is read. Closing comes before clearing because
    // the handler is reached through the logger. Clearing matters too: the logger can still be
    // found by name after the test, when the directory is gone.
    log.handlers()[0]->close();
    log.clearHandlers();
    EXPECT_EQ(bzip2_decompress(name + ".bz2.1.bz2"), "bz2.dict: record 1\nbz2.dict: record 2\n");
    EXPECT_EQ(TempDir::read_file(name), "bz2.dict: record 3\n");
    EXPECT_EQ(bzip2_decompress(name + ".bz2"), "bz2.dict: record 3\n");
}

}  // namespace
}  // namespace Core::Logging
