#pragma once
/// `CommitQueue`: complete files made durable on disk by threads of their
/// own while the caller writes the next ones, then put under their names,
/// on the caller's thread and in the order they were handed over, and what
/// became of each told there too. No file stands under its name before it
/// is on disk; and a file stands under its name once it is told, never
/// before: a pass that ends (an interrupt, a failure) leaves in place
/// exactly the files told.
///
///     CommitQueue commits;
///     commits.commit(std::move(out), mtime, [&](const std::exception_ptr& error) { ... });
///     commits.report_now(error, then);    // a file that failed earlier, in its turn
///     commits.finish();                   // every outcome told; FlushError when the disk failed
///
/// Flushing each file apart costs a wait on the disk per file; several
/// threads wait at once, and the file system writes their flushes together.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Core/value.hpp"
#include "zazodeverovev/impl/output_file.hpp"

namespace zazodeverovev::impl {

class CommitQueue {
  public:
    /// Told what became of a file: null when it is in place, else the
    /// failure.
    using Done = std::function<void(const std::exception_ptr& error)>;

    /// The threads that flush files.
    static constexpr unsigned THREADS = 4;
    /// The most files handed over and not yet told (each holds an open
    /// file).
    static constexpr std::size_t MAX_PENDING = 64;

    CommitQueue() = default;
    /// Drops the files not yet told (their temporary files are removed),
    /// once the flushes under way have ended.
    ~CommitQueue();
    CommitQueue(const CommitQueue&) = delete;
    CommitQueue& operator=(const CommitQueue&) = delete;

    /// Hands over a complete file to be given `mtime` and made durable
    /// (`OutputFile::make_durable`), then renamed into place
    /// (`OutputFile::rename_into_place`) when its turn to be told comes.
    /// Waits while MAX_PENDING files are pending, telling outcomes
    /// meanwhile; fails as `tell`.
    void commit(OutputFile&& file, std::optional<Core::DateTime> mtime, Done done);
    /// An outcome known now, told in its turn after the files handed over
    /// before it; fails as `tell`.
    void report_now(std::exception_ptr error, Done done);
    /// Puts in place and tells the files made durable so far, in order,
    /// up to the first that is not. Fails with the FlushError of the first
    /// file that could not be made durable, once the files before it are
    /// told: the files after it are then dropped, never put in place. A
    /// console interrupt ends it, before the next file, with UserBreak.
    void tell();
    /// Waits for every file handed over and tells every outcome; fails as
    /// `tell`.
    void finish();

  private:
    struct Job {
        std::optional<OutputFile> file;
        std::optional<Core::DateTime> mtime;
        Done done;
        std::exception_ptr error;
        bool finished = false;  ///< made durable, or failed
        bool disk_failed = false;
    };

    /// What each thread runs: the next job, until `stopping_`.
    void work();
    /// Makes the file of `job` durable; the lock is not held.
    static void make_durable(Job& job) noexcept;
    /// Puts in place and tells the finished jobs at the front; the lock is
    /// held on entry and on return, and released meanwhile.
    void tell_finished(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable work_ready_, job_finished_;
    // Every job not yet told, in order; those not yet taken by a thread.
    std::deque<std::shared_ptr<Job>> order_, todo_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    bool disk_failed_ = false;
};

}  // namespace zazodeverovev::impl
