/*
 * Checks that the outcome of work running in the background reaches one wait() call only, whoever
 * owns the object by then. The tests drive PendingSync with lambdas that sleep, throw or spin on
 * an atomic flag, so that waiting can be told from not waiting.
 */
#include "zazodeverovev/impl/pending_sync.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "Core/error.hpp"

namespace zazodeverovev::impl {
namespace {

using namespace std::chrono_literals;

TEST(PendingSync, WaitGivesTheOutcomeOfTheSyncOnce) {
    PendingSync failing([] { throw Core::OSError::from_errno(EIO, "/dest"); });
    try {
        failing.wait();
        FAIL() << "no failure";
    } catch (const Core::OSError& e) {
        EXPECT_EQ(e.error_number(), EIO);
    }
    EXPECT_NO_THROW(failing.wait());  // taken by the first wait

    std::atomic<bool> done{false};
    PendingSync slow([&] {
        std::this_thread::sleep_for(50ms);
        done = true;
    });
    slow.wait();
    EXPECT_TRUE(done);
    EXPECT_FALSE(slow.running());

    // A default-constructed object has no work, so its wait() must return without a failure.
    EXPECT_NO_THROW(PendingSync().wait());
}

TEST(PendingSync, MovingDoesNotWaitAndTheNewOwnerGetsTheFailure) {
    std::atomic<bool> release{false};
    PendingSync first([&] {
        while (!release) std::this_thread::sleep_for(1ms);
        throw Core::OSError::from_errno(ENOSPC, "/dest");
    });
    // The sync is still running: a move that waited would never return.
    PendingSync second(std::move(first));
    PendingSync third;
    third = std::move(second);
    EXPECT_TRUE(third.running());
    EXPECT_FALSE(second.running());
    EXPECT_NO_THROW(first.wait());
    EXPECT_NO_THROW(second.wait());
    // Until this store the lambda keeps looping, so the running() checks cannot race with its end.
    // Without it third.wait() would never return.
    release = true;
    EXPECT_THROW(third.wait(), Core::OSError);
}

TEST(PendingSync, DestructorWaitsForTheSync) {
    // Outlives `sync`, because the lambda still writes it by reference while the destructor waits.
    std::atomic<bool> done{false};
    {
        PendingSync sync([&] {
            std::this_thread::sleep_for(50ms);
            done = true;
        });
    }
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace zazodeverovev::impl
