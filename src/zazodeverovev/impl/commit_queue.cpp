#include "zazodeverovev/impl/commit_queue.hpp"

#include <system_error>
#include <utility>

#include "Core/user_break.hpp"

namespace zazodeverovev::impl {

CommitQueue::~CommitQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& t : threads_) t.join();
    // The jobs left go with their files, whose temporary files are removed.
}

void CommitQueue::make_durable(Job& job) noexcept {
    try {
        job.file->make_durable(job.mtime);
    } catch (const FlushError&) {
        job.error = std::current_exception();
        job.disk_failed = true;
    } catch (...) {
        job.error = std::current_exception();
    }
}

void CommitQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [&] { return stopping_ || !todo_.empty(); });
        if (stopping_) return;
        const std::shared_ptr<Job> job = std::move(todo_.front());
        todo_.pop_front();
        // Once the disk failed, nothing more is put in place: the pass ends.
        if (disk_failed_) {
            job->disk_failed = true;
        } else {
            lock.unlock();
            make_durable(*job);
            lock.lock();
        }
        job->finished = true;
        disk_failed_ = disk_failed_ || job->disk_failed;
        job_finished_.notify_all();
    }
}

void CommitQueue::tell_finished(std::unique_lock<std::mutex>& lock) {
    while (!order_.empty() && order_.front()->finished) {
        // An interrupt (asked for while the last one was told, say) ends
        // the pass: no more files are put in place.
        Core::check_user_break();
        const std::shared_ptr<Job> job = std::move(order_.front());
        order_.pop_front();
        if (job->disk_failed) {
            // Files dropped after the failure hold no failure of their own.
            if (job->error) std::rethrow_exception(job->error);
            continue;
        }
        lock.unlock();
        if (job->file && !job->error) {
            try {
                job->file->rename_into_place();
            } catch (const Core::Error&) {
                job->error = std::current_exception();
            }
        }
        job->file.reset();
        job->done(job->error);
        lock.lock();
    }
}

void CommitQueue::commit(OutputFile&& file, std::optional<Core::DateTime> mtime, Done done) {
    auto job = std::make_shared<Job>();
    job->file.emplace(std::move(file));
    job->mtime = std::move(mtime);
    job->done = std::move(done);

    std::unique_lock lock(mutex_);
    tell_finished(lock);
    while (order_.size() >= MAX_PENDING) {
        job_finished_.wait(lock, [&] { return order_.front()->finished; });
        tell_finished(lock);
    }
    if (threads_.size() < THREADS) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No thread more: those running take the file.
        }
    }
    order_.push_back(job);
    if (threads_.empty()) {
        // Not one thread could be started: the file is made durable here.
        lock.unlock();
        make_durable(*job);
        lock.lock();
        job->finished = true;
        tell_finished(lock);
        return;
    }
    todo_.push_back(std::move(job));
    lock.unlock();
    work_ready_.notify_one();
}

void CommitQueue::report_now(std::exception_ptr error, Done done) {
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    job->error = std::move(error);
    job->finished = true;
    std::unique_lock lock(mutex_);
    order_.push_back(std::move(job));
    tell_finished(lock);
}

void CommitQueue::tell() {
    std::unique_lock lock(mutex_);
    tell_finished(lock);
}

void CommitQueue::finish() {
    std::unique_lock lock(mutex_);
    for (;;) {
        tell_finished(lock);
        if (order_.empty()) return;
        job_finished_.wait(lock, [&] { return order_.front()->finished; });
    }
}

}  // namespace zazodeverovev::impl
