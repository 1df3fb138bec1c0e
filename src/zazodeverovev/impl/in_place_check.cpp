#include "zazodeverovev/impl/in_place_check.hpp"

#include <lzma.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Core/hashing.hpp"
#include "Core/user_break.hpp"
#include "zazodeverovev/impl/destination.hpp"

namespace zazodeverovev::impl {

namespace {

/// How often the calling thread looks for an interrupt while it waits.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(50);

FileRefs check_here(const FileRefs& files, const std::filesystem::path& root_path,
                    const CheckedFunction& checked) {
    FileRefs missing;
    Destination destination(root_path);
    std::vector<std::byte> buffer(Core::hashing::READ_BUFFER_SIZE);
    for (const FileInfos::value_type* entry : files) {
        Core::check_user_break();
        if (!destination.is_in_place(entry->first, entry->second, buffer)) missing.push_back(entry);
        checked(1);
    }
    return missing;
}

/// The state that the checking threads share with the calling thread.
class SharedCheck {
  public:
    SharedCheck(const FileRefs& files, const std::filesystem::path& root_path)
        : files_(files), root_path_(root_path), in_place_(files.size(), 0) {}

    /// One checking thread: takes the next unchecked file until none is left
    /// or the check is stopped.
    void work() {
        try {
            Destination destination(root_path_);
            std::vector<std::byte> buffer(Core::hashing::READ_BUFFER_SIZE);
            for (;;) {
                if (stop_.load(std::memory_order_relaxed) || Core::user_break_requested()) break;
                const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
                if (i >= files_.size()) break;
                in_place_[i] =
                    destination.is_in_place(files_[i]->first, files_[i]->second, buffer) ? 1 : 0;
                // Counted without waking the calling thread, which looks at
                // the count as often as it reports progress.
                done_.fetch_add(1, std::memory_order_relaxed);
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_) error_ = std::current_exception();
            stop_ = true;
        }
        {
            std::lock_guard lock(mutex_);
            ++ended_;
        }
        cv_.notify_one();
    }

    /// Waits until the threads have ended, reporting progress meanwhile.
    /// Gives normally only when every file was checked.
    void wait(unsigned threads, const CheckedFunction& checked) {
        std::size_t reported = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            // Threads that ended before this wait began have notified no one.
            cv_.wait_for(lock, POLL_INTERVAL, [&] { return ended_ == threads; });
            const std::size_t done = done_.load(std::memory_order_relaxed);
            const bool ended = ended_ == threads;
            lock.unlock();
            if (done > reported) {
                checked(done - reported);
                reported = done;
            }
            if (ended) break;
            if (Core::user_break_requested()) stop_ = true;
            lock.lock();
        }
        if (error_) std::rethrow_exception(error_);
        Core::check_user_break();
    }

    /// Tells the threads to end after the file each is checking.
    void stop() noexcept { stop_ = true; }

    FileRefs missing() const {
        FileRefs result;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (!in_place_[i]) result.push_back(files_[i]);
        }
        return result;
    }

  private:
    const FileRefs& files_;
    const std::filesystem::path& root_path_;
    // Each slot is written by the one thread that took its file.
    std::vector<char> in_place_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::atomic<std::size_t> done_{0};
    unsigned ended_ = 0;
    std::exception_ptr error_;
};

}  // namespace

FileRefs not_in_place(const FileRefs& files, const std::filesystem::path& root_path,
                      const CheckedFunction& checked, unsigned threads) {
    // liblzma counts the processors this process may run on (its affinity),
    // on every platform.
    if (threads == 0) threads = std::max(1u, lzma_cputhreads());
    threads =
        static_cast<unsigned>(std::min<std::size_t>({threads, MAX_CHECK_THREADS, files.size()}));
    if (threads < 2) return check_here(files, root_path, checked);

    SharedCheck shared(files, root_path);
    std::vector<std::thread> workers;
    // Every thread started is joined on every way out.
    struct Joiner {
        SharedCheck& shared;
        std::vector<std::thread>& workers;
        ~Joiner() {
            shared.stop();
            for (std::thread& t : workers) t.join();
        }
    } joiner{shared, workers};
    try {
        for (unsigned i = 0; i < threads; ++i) workers.emplace_back([&shared] { shared.work(); });
    } catch (...) {
        // Threads that could not start: the others do the work.
        if (workers.empty()) throw;
        threads = static_cast<unsigned>(workers.size());
    }
    shared.wait(threads, checked);
    return shared.missing();
}

}  // namespace zazodeverovev::impl
