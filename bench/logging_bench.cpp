// The logging layer beside spdlog: a DEBUG call with DEBUG off, an INFO
// record in the console's "detailed" format written to a file, and an INFO
// record written to a size-rotating file (and to the bzip2 one).
//
//     logging_bench --benchmark_min_time=1

#include <benchmark/benchmark.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/Logging/AddColorLevelNameFilter.hpp"
#include "Core/Logging/formatter.hpp"
#include "Core/Logging/handler.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/Logging/rotating_bz2_file_handler.hpp"
#include "Core/Logging/rotating_file_handler.hpp"

namespace {

using namespace Core::Logging;

// The name color_levelname is not filled by the logger itself here: ours_file attaches an
// AddColorLevelNameFilter for that name. Use this format only with color_filter set to true.
const char* const detailed_format =
    "[%(asctime)s] %(thread)6d %(name)s:%(color_levelname)s: %(message)s";
// Differs from detailed_format only in taking the plain levelname, so it needs no filter. The gap
// between the two file benchmarks is therefore the cost of the colour filter and its field.
const char* const plain_level_format =
    "[%(asctime)s] %(thread)6d %(name)s:%(levelname)s: %(message)s";
// Carries the same fields in the same order as the formats above: time, thread id padded to six,
// logger name, level, message. Keep them in step, or the two libraries no longer format comparable
// lines.
const char* const spdlog_pattern = "[%Y-%m-%d %H:%M:%S] %6t %n:%l: %v";

// Deletes what an earlier run left under this name and returns the path without creating the file.
// A file that does not exist is no error for remove.
std::string bench_file(const char* name) {
    auto path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove(path);
    return path.string();
}

// INFO lies above DEBUG, so the loop times a call that is turned away by its level. The argument
// ++i is still evaluated on each pass, because arguments are computed before the call.
void ours_disabled_debug(benchmark::State& state) {
    Logger& log = get_logger("bench.disabled");
    log.setLevel(INFO);
    int i = 0;
    for (auto _ : state) log.debug("processed %d of %s", ++i, "archive.tar.xz");
    benchmark::DoNotOptimize(i);
}
BENCHMARK(ours_disabled_debug);

void spdlog_disabled_debug(benchmark::State& state) {
    // The sink gives the logger a real file target, but the level set below keeps the debug
    // records from reaching it. Opening the file happens before the loop and is not timed.
    auto log = std::make_shared<spdlog::logger>("bench.disabled",
                                                std::make_shared<spdlog::sinks::basic_file_sink_mt>(
                                                    bench_file("spdlog-disabled.log"), true));
    log->set_level(spdlog::level::info);
    int i = 0;
    for (auto _ : state) log->debug("processed {} of {}", ++i, "archive.tar.xz");
    benchmark::DoNotOptimize(i);
}
BENCHMARK(spdlog_disabled_debug);

// The benchmark library may call this several times while it looks for a suitable iteration count,
// so each call builds its own handler and takes it away again. The two variants use separate
// logger names and so do not share settings.
void ours_file(benchmark::State& state, const char* format, bool color_filter) {
    std::string name = bench_file("ours.log");
    Logger& log = get_logger(color_filter ? "bench.file.color" : "bench.file.plain");
    log.setLevel(INFO);
    // Keeps the records from also going to handlers of parent loggers, whose work would be counted
    // in the timing.
    log.propagate = false;
    auto handler = std::make_shared<FileHandler>(name, FileHandler::Options{.mode = "w"});
    handler->setFormatter(std::make_shared<Formatter>(format, "%Y-%m-%d %H:%M:%S"));
    if (color_filter)
        handler->addFilter(std::make_shared<AddColorLevelNameFilter>("color_levelname"));
    log.addHandler(handler);
    int i = 0;
    for (auto _ : state) log.info("processed %d of %s", ++i, "archive.tar.xz");
    // Loggers are looked up by name and outlive this call. A handler left attached would receive
    // the records of the next call too, next to the new one. Detach first, then close, then delete
    // the file.
    log.removeHandler(handler);
    handler->close();
    std::filesystem::remove(name);
}

void ours_file_detailed(benchmark::State& state) { ours_file(state, detailed_format, true); }
BENCHMARK(ours_file_detailed);

void ours_file_plain_levelname(benchmark::State& state) {
    ours_file(state, plain_level_format, false);
}
BENCHMARK(ours_file_plain_levelname);

void spdlog_file(benchmark::State& state, bool flush_each) {
    std::string name = bench_file("spdlog.log");
    // A logger constructed directly is not entered in spdlog's registry, so repeated calls can
    // reuse the name without a clash.
    auto log = std::make_shared<spdlog::logger>(
        "bench.file", std::make_shared<spdlog::sinks::basic_file_sink_mt>(name, true));
    log->set_pattern(spdlog_pattern);
    log->set_level(spdlog::level::info);
    if (flush_each) log->flush_on(spdlog::level::info);
    int i = 0;
    for (auto _ : state) log->info("processed {} of {}", ++i, "archive.tar.xz");
    // Writes out the records still buffered, after the timed loop has ended, so the buffered
    // variant does not pay for this last write.
    log->flush();
    std::filesystem::remove(name);
}

// Each record reaches the file at once, as with our file handler.
void spdlog_file_flush_each(benchmark::State& state) { spdlog_file(state, true); }
BENCHMARK(spdlog_file_flush_each);

// spdlog's default: records wait in the stdio buffer.
void spdlog_file_buffered(benchmark::State& state) { spdlog_file(state, false); }
BENCHMARK(spdlog_file_buffered);

// Rotating files: 4 MiB each, 3 backups, so the runs roll over now and then.
constexpr std::int64_t rotating_max_bytes = 4 << 20;
// With the live file, three backups keep plain files to about 4 * 4 MiB = 16 MiB. The spdlog
// benchmark gets the same two limits.
constexpr int rotating_backups = 3;

/// A fresh directory for one benchmark's rotating files.
std::filesystem::path bench_dir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / name;
    // Takes the backups of an interrupted run away as well. Left in place, they would give the
    // first rollovers more files to shift than in a fresh run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// RotatingHandler must be constructible from a path and SizeRotatingHandler::Options. The name
// serves for both the directory and the logger, so "rotating" logs through "bench.rotating" and
// each instantiation needs a name of its own.
template <class RotatingHandler>
void ours_rotating(benchmark::State& state, const char* name) {
    auto dir = bench_dir(name);
    Logger& log = get_logger(std::string("bench.") + name);
    log.setLevel(INFO);
    log.propagate = false;
    auto handler = std::make_shared<RotatingHandler>(
        (dir / "ours.log").string(), SizeRotatingHandler::Options{.maxBytes = rotating_max_bytes,
                                                                  .backupCount = rotating_backups});
    handler->setFormatter(std::make_shared<Formatter>(plain_level_format, "%Y-%m-%d %H:%M:%S"));
    log.addHandler(handler);
    int i = 0;
    for (auto _ : state) log.info("processed %d of %s", ++i, "archive.tar.xz");
    log.removeHandler(handler);
    handler->close();
    std::filesystem::remove_all(dir);
}

void ours_rotating_file(benchmark::State& state) {
    ours_rotating<RotatingFileHandler>(state, "rotating");
}
BENCHMARK(ours_rotating_file);

// Each record also goes through bzip2 at level 9 into the compressed file.
void ours_rotating_bz2_file(benchmark::State& state) {
    ours_rotating<RotatingBz2FileHandler>(state, "rotating-bz2");
}
BENCHMARK(ours_rotating_bz2_file);

// Flushed on every record, as our handlers write each record through.
void spdlog_rotating_file_flush_each(benchmark::State& state) {
    auto dir = bench_dir("spdlog-rotating");
    auto log = std::make_shared<spdlog::logger>(
        "bench.rotating", std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                              (dir / "spdlog.log").string(), rotating_max_bytes, rotating_backups));
    log->set_pattern(spdlog_pattern);
    log->set_level(spdlog::level::info);
    log->flush_on(spdlog::level::info);
    int i = 0;
    for (auto _ : state) log->info("processed {} of {}", ++i, "archive.tar.xz");
    log->flush();
    // The logger is the sole owner of its sink, so dropping this last reference closes the file
    // before its directory is deleted.
    log.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(spdlog_rotating_file_flush_each);

}  // namespace

BENCHMARK_MAIN();
