#pragma once
/// `PendingSync`: what was written being made durable on disk in a thread
/// of its own, while the caller goes on (checking the files again reads them
/// from memory meanwhile); `wait` gives the outcome.
///
///     PendingSync durable = destination.start_sync();
///     ...                                    // other work
///     durable.wait();                        // durable, or the failure

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace zazodeverovev::impl {

class [[nodiscard]] PendingSync {
  public:
    /// Nothing to wait for.
    PendingSync() = default;
    /// Runs `sync` in a thread of its own; in the caller's thread when no
    /// thread can be started (its failure then comes from `wait`).
    explicit PendingSync(std::function<void()> sync);
    PendingSync(PendingSync&& other) noexcept = default;
    /// Waits for the sync this one held first.
    PendingSync& operator=(PendingSync&& other) noexcept;
    PendingSync(const PendingSync&) = delete;
    PendingSync& operator=(const PendingSync&) = delete;
    /// Waits for the sync; a failure that nobody waited for is dropped (the
    /// caller is leaving with an error of its own).
    ~PendingSync();

    /// Whether the sync is still going on.
    bool running() const noexcept;
    /// Waits until the files are durable; rethrows the sync's failure.
    void wait();

  private:
    // Written by the thread, which may outlive a move of this object.
    struct State {
        std::exception_ptr error;
        std::atomic<bool> finished{false};
    };

    void join() noexcept;

    std::thread thread_;
    std::shared_ptr<State> state_;
};

}  // namespace zazodeverovev::impl
