#include "zazodeverovev/impl/pending_sync.hpp"

#include <system_error>
#include <utility>

namespace zazodeverovev::impl {

PendingSync::PendingSync(std::function<void()> sync)
    : error_(std::make_shared<std::exception_ptr>()) {
    auto run = [error = error_, sync = std::move(sync)] {
        try {
            sync();
        } catch (...) {
            *error = std::current_exception();
        }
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
        error_ = std::move(other.error_);
    }
    return *this;
}

PendingSync::~PendingSync() { join(); }

void PendingSync::join() noexcept {
    if (thread_.joinable()) thread_.join();
}

void PendingSync::wait() {
    join();
    if (error_ && *error_) std::rethrow_exception(std::exchange(*error_, nullptr));
}

}  // namespace zazodeverovev::impl
