#pragma once
/// A list that log calls read without locks while configuration changes it.

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Core::Logging::detail {

/// Readers get the current list with one atomic load. Writers, serialised by
/// a lock of the list, publish a changed copy; earlier copies are kept until
/// the list itself goes, because a reader on another thread may still walk
/// one. Lists change only when logging is configured, so few copies pile up.
template <class T>
class SnapshotList {
  public:
    SnapshotList() {
        versions_.push_back(std::make_unique<const std::vector<T>>());
        current_ = versions_.back().get();
    }
    SnapshotList(const SnapshotList&) = delete;
    SnapshotList& operator=(const SnapshotList&) = delete;

    const std::vector<T>& get() const noexcept { return *current_.load(std::memory_order_acquire); }

    /// Publishes `change` applied to a copy of the current list.
    template <class F>
    void update(F&& change) {
        std::lock_guard lock(mutex_);
        auto next = std::make_unique<std::vector<T>>(*current_.load(std::memory_order_relaxed));
        change(*next);
        versions_.push_back(std::move(next));
        current_.store(versions_.back().get(), std::memory_order_release);
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<const std::vector<T>>> versions_;
    std::atomic<const std::vector<T>*> current_{nullptr};
};

}  // namespace Core::Logging::detail
