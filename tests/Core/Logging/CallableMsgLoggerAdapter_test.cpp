/*
 * Checks that CallableMsgLoggerAdapter wraps the same logger objects that get_logger returns, and
 * that a message given as a callable runs only when its level is enabled.
 */
#include "Core/Logging/CallableMsgLoggerAdapter.hpp"

#include <gtest/gtest.h>

#include "Core/Logging/Logging.hpp"
#include "capture_handler.hpp"

namespace Core::Logging {
namespace {

TEST(CallableMsgLoggerAdapter, GetLoggerAndGetChildWrapTheFrameworkLoggers) {
    auto [parent, handler] = testing::capture("adapter");
    CallableMsgLoggerAdapter log = getLogger(parent.name());
    EXPECT_EQ(&log.logger(), &parent);
    CallableMsgLoggerAdapter child = log.getChild("x");
    EXPECT_EQ(child.name(), parent.name() + ".x");
    EXPECT_EQ(&child.logger(), &get_logger(parent.name() + ".x"));

    int calls = 0;
    // The info call must begin on the next line, since the record is expected to carry that
    // number.
    int line = __LINE__ + 1;
    child.info([&](const LogCall& emit) {
        ++calls;
        emit("from %s", "child");
    });
    ASSERT_EQ(handler->records.size(), 1u);
    EXPECT_EQ(handler->records[0].lineno, line) << "the record points at the adapter's caller";
    EXPECT_EQ(handler->records[0].name, parent.name() + ".x");
    // The level is set on the parent, and the child inherits it. The second callable is therefore
    // not run and calls stays at 1.
    log.setLevel(WARNING);
    child.info([&](const LogCall&) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handler->lines, (std::vector<std::string>{"from child"}));
    EXPECT_FALSE(child.isEnabledFor(INFO));
    EXPECT_EQ(child.getEffectiveLevel(), WARNING);
}

}  // namespace
}  // namespace Core::Logging
