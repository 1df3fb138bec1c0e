/*
 * Checks the one-call setup of the root logger: it adds a stderr handler when the root has none,
 * leaves an existing handler alone, and replaces it when force is set. Output is checked by
 * capturing stderr and logging through a named logger whose records reach the root.
 */
#include "Core/Logging/basic_config.hpp"

#include <gtest/gtest.h>

#include "Core/Logging/logger.hpp"
#include "Core/console_stream.hpp"
#include "capture_handler.hpp"
#include "logging_fixture.hpp"

namespace Core::Logging {
namespace {

using BasicConfigTest = testing::RootLoggingTest;

TEST_F(BasicConfigTest, CriticalOnlySetupAddsOneStderrHandlerWhenThereIsNone) {
    basicConfig({.level = CRITICAL});
    ASSERT_EQ(root_logger().handlers().size(), 1u);
    EXPECT_EQ(root_logger().level(), CRITICAL);
    // The capture starts after the handler exists and still sees its output, so redirection must
    // act on the stream the handler already holds.
    CapturedStream err(stderr_stream(), false);
    Logger& log = get_logger("basic.critical");
    log.error("not shown");
    log.critical("shown %d", 1);
    EXPECT_EQ(err.text(), "CRITICAL:basic.critical:shown 1\n");

    basicConfig({.level = CRITICAL});
    EXPECT_EQ(root_logger().handlers().size(), 1u) << "a root with a handler keeps it";
}

TEST_F(BasicConfigTest, ForcedDebugSetupReplacesTheRootHandlers) {
    auto old = std::make_shared<testing::CaptureHandler>();
    root_logger().addHandler(old);
    basicConfig({.level = DEBUG, .format = "%(name)s:%(levelname)s: %(message)s", .force = true});
    CapturedStream err(stderr_stream(), false);
    get_logger("basic.debug").debug("step %s", "one");
    EXPECT_EQ(err.text(), "basic.debug:DEBUG: step one\n");
    EXPECT_TRUE(old->lines.empty());
    EXPECT_EQ(root_logger().handlers().size(), 1u);
}

}  // namespace
}  // namespace Core::Logging
