/*
 * Exercises Level, a counter that may be unset, and LoggingScope, which keeps such a level per
 * thread and per field name. scope() returns a guard that raises the level and lowers it again
 * when destroyed. The last test changes a logger shared by the whole program and puts it back at
 * the end.
 */
#include "Core/Logging/LoggingScope.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "Core/Logging/logger.hpp"
#include "Core/Logging/logging_scope.hpp"
#include "Core/error.hpp"
#include "capture_handler.hpp"

namespace Core::Logging {
namespace {

TEST(Level, StartsUnsetAndIsSetByFirstUse) {
    Level added;
    added += 2;
    EXPECT_EQ(added.value(), 2);
    added -= 1;
    EXPECT_EQ(static_cast<int>(added), 1);

    Level read;
    // Reading the value is itself a first use: it turns an unset level into a set 0.
    EXPECT_FALSE(read.is_set());
    EXPECT_EQ(read.value(), 0);
    EXPECT_TRUE(read.is_set());

    Level unset;
    // Adding to an unset level starts from 0, but subtracting from one is refused. The failed
    // attempt leaves it unset, so set(5) still works, while a second set throws.
    EXPECT_THROW(unset -= 1, AssertionError);
    unset.set(5);
    EXPECT_EQ(unset.value(), 5);
    EXPECT_THROW(unset.set(1), AssertionError);

    Level lazy;
    lazy.ensure_initialized();
    EXPECT_EQ(lazy.value(), 0);
    // Repeated calls do no harm: the level is set to 0 once, and the later 1 is kept.
    lazy.ensure_initialized();
    lazy += 1;
    lazy.ensure_initialized();
    EXPECT_EQ(lazy.value(), 1);
}

TEST(LoggingScope, LevelsArePerThreadAndSharedByScopesOfOneField) {
    // Both scopes name the same field, so one guard from each gives a() a level of 2, while the
    // other field stays at 0.
    LoggingScope a("scope_test_field", "a");
    LoggingScope b("scope_test_field", "b");
    LoggingScope other("scope_test_other", "other");
    auto in_a = a.scope();
    auto in_b = b.scope();
    EXPECT_EQ(a(), 2);
    EXPECT_EQ(other(), 0);
    int seen_elsewhere = -1;
    std::thread([&] {
        seen_elsewhere = a();
        auto nested = a.scope();
        EXPECT_EQ(a(), 1);
    }).join();
    EXPECT_EQ(seen_elsewhere, 0);
    EXPECT_EQ(a(), 2) << "another thread's scope does not change this thread's level";
}

TEST(LoggingScope, LeavesOnFailureAndRefusesToGoBelowZero) {
    LoggingScope scope("scope_test_unwind", "unwind");
    try {
        // The guard is destroyed while the exception unwinds the block, which brings the level
        // back to 0. One more leave() would go below zero and throws.
        auto in = scope.scope();
        EXPECT_EQ(scope(), 1);
        throw std::runtime_error("inner");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(scope(), 0);
    EXPECT_THROW(scope.leave(), AssertionError);

    LoggingScope preset("scope_test_preset", "preset");
    // A call with an argument presets the level, which is allowed only while it is unset.
    preset(3);
    EXPECT_EQ(preset(), 3);
    EXPECT_THROW(preset(4), AssertionError);
}

TEST(LoggingScope, EnterAndLeaveAreLoggedWhenItsLoggerShowsDebug) {
    Logger& scope_log = get_logger("Core.Logging.LoggingScope");
    int old_level = scope_log.level();
    bool old_propagate = scope_log.propagate;
    auto handler = std::make_shared<testing::CaptureHandler>();
    scope_log.addHandler(handler);
    // Keeps the test's records away from the handlers of parent loggers.
    scope_log.propagate = false;

    scope_log.setLevel(CRITICAL);
    { auto quiet = logging_scope.scope(); }
    EXPECT_TRUE(handler->lines.empty());

    scope_log.setLevel(DEBUG);
    // The scope must be opened on the next line, because the entry message and its record both
    // report the place of that call.
    int line = __LINE__ + 1;
    { auto loud = logging_scope.scope(); }
    EXPECT_EQ(handler->lines,
              (std::vector<std::string>{
                  "entered logging_scope at " + std::string(__FILE__) + ": " + std::to_string(line),
                  "left logging_scope"}));
    ASSERT_FALSE(handler->records.empty());
    EXPECT_EQ(handler->records[0].lineno, line);

    // Without these three steps later tests would still log into this handler and run with the
    // changed settings.
    scope_log.removeHandler(handler);
    scope_log.setLevel(old_level);
    scope_log.propagate = old_propagate;
}

}  // namespace
}  // namespace Core::Logging
