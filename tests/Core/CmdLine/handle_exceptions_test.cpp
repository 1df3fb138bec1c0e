// Error-handling scopes and wrappers, and the console interrupt.
#include "Core/CmdLine/handle_exceptions.hpp"

#include <gtest/gtest.h>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/toolkit/command.hpp"
#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/UserError.hpp"
#include "Core/console_stream.hpp"
#include "Core/user_break.hpp"

namespace Core::CmdLine {
namespace {

TEST(CallInExcHandlingContext, HandlerResultDecides) {
    auto failing = []() -> Value { throw Error("boom"); };
    // No handler: the function is simply called.
    EXPECT_THROW(call_in_exc_handling_context(failing, {}), Error);
    // A true result absorbs the failure and becomes the result.
    EXPECT_EQ(
        call_in_exc_handling_context(failing, [](const std::exception_ptr&) { return Value(7); }),
        Value(7));
    // A false result lets it travel on, unchanged.
    try {
        call_in_exc_handling_context(failing,
                                     [](const std::exception_ptr&) { return Value(false); });
        // FAIL() returns from the test, so this line is reached only if the call came back with a
        // value instead of throwing.
        FAIL() << "absorbed";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "boom");
    }
    // When nothing is thrown, the function's own result comes back and the empty handler plays no
    // part.
    EXPECT_EQ(call_in_exc_handling_context([] { return Value("ok"); }, {}), Value("ok"));
}

TEST(HandlingExceptions, SeesExitRequestsAndInterruptsToo) {
    std::vector<std::string> seen;
    // The handler returns a null Value, which does not count as true, so both exceptions are
    // recorded here and still reach the EXPECT_THROW checks below.
    ExceptionHandler record = [&](const std::exception_ptr& e) {
        seen.push_back(error_type_name(e));
        return Value();
    };
    EXPECT_THROW(handling_exceptions(record, []() -> Value { throw ExitRequest(4); }), ExitRequest);
    EXPECT_THROW(handling_exceptions(record, []() -> Value { throw UserBreak(); }), UserBreak);
    EXPECT_EQ(seen, (std::vector<std::string>{"Core::ExitRequest", "Core::UserBreak"}));
}

TEST(HandleExceptions, AddsDebugOnceAndRecordsTheWrapper) {
    DeclaredCallback callback{[](toolkit::Context&, Mapping&) { return Value(); }, {}, {}, {}};
    // The callback starts with no parameters and is wrapped twice on purpose: the outer call has
    // to notice the "debug" option the inner one added, or the count below would be 2.
    DeclaredCallback wrapped = handle_exceptions(handle_exceptions(callback));
    int debug_options = 0;
    for (const ParamPtr& p : wrapped.params) debug_options += p->name == "debug";
    EXPECT_EQ(debug_options, 1);
    EXPECT_TRUE(wrapped.handle_exceptions_decorator);
}

TEST(HandleExceptions, InterruptDuringACommandEndsWithUserBreak) {
    toolkit::CommandSpec spec;
    spec.name = "cmd";
    toolkit::Command command(spec);
    toolkit::Context ctx(command, nullptr, "cmd", {});
    Mapping kwargs;
    Callback body = handle_exceptions_decorator([](toolkit::Context&, Mapping&) {
        request_user_break();  // Ctrl-C while the body runs
        return Value();
    });
    // debug_ctx is shared state, so it is set here rather than left as an earlier test had it.
    debug_ctx.set_debug(false);
    CapturedStream out(stdout_stream(), true);
    try {
        body(ctx, kwargs);
        FAIL() << "no exit request";
    } catch (const ExitRequest& exit) {
        EXPECT_EQ(exit.code(), 1);
    }
    // The escape codes are red, bold and, at the end, reset.
    EXPECT_EQ(out.text(), "\x1b[31m\x1b[1mUser break\x1b[0m\n");
    // The request has to be used up by the wrapper; a flag left set would carry over into whatever
    // runs next.
    EXPECT_FALSE(user_break_requested());
}

}  // namespace
}  // namespace Core::CmdLine
