#include "zazodeverovev/impl/pending_sync.hpp"

#include <system_error>
#include <utility>

namespace zazodeverovev::impl {

PendingSync::PendingSync(std::function<void()> sync) : state_(std::make_shared<State>()) {
    auto run = [state = state_, sync = std::move(sync)] {
        try {
            sync();
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finished = true;
    };
    try {
        thread_ = std::thread(run);
    } catch (const std::system_error&) {
        run();
    }
}

PendingSync& PendingSync::operator=(PendingSync&& other) noexcept {
    if (this != &other) {
        join();
        thread_ = std::move(other.thread_);
        state_ = std::move(other.state_);
    }
    return *this;
}

PendingSync::~PendingSync() { join(); }

void PendingSync::join() noexcept {
    if (thread_.joinable()) thread_.join();
}

bool PendingSync::running() const noexcept { return state_ && !state_->finished; }

void PendingSync::wait() {
    join();
    if (state_ && state_->error) std::rethrow_exception(std::exchange(state_->error, nullptr));
}

}  // namespace zazodeverovev::impl
