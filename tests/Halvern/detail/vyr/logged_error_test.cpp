/*
 * Checks the helpers that report a problem and build its exception or warning in one call. error
 * and make_error log the message and return the exception for the caller to throw, while warn logs
 * and also passes the warning to the installed hook. The records and warnings must point at the
 * calling line, so several tests compare against __LINE__. The final test checks how a warning is
 * printed on standard error.
 */
#include "Halvern/detail/vyr/logged_error.hpp"

#include <gtest/gtest.h>

#include "Core/Logging/capture_handler.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/console_stream.hpp"
#include "Core/warnings.hpp"
#include "Halvern/detail/vyr/show_warning.hpp"

namespace Halvern::detail::vyr {
namespace {

// Keeps the stack information of the records it is given.
struct StackInfoSeen : Core::Logging::testing::CaptureHandler {
    std::vector<bool> with_stack;
    void emit(Core::Logging::LogRecord& record) override {
        // Noted before the base class stores the record, so with_stack and records keep the same
        // order and length.
        with_stack.push_back(!record.stack_info.empty());
        CaptureHandler::emit(record);
    }
};

struct LoggedErrorTest : ::testing::Test {
    Core::Logging::testing::Captured captured = Core::Logging::testing::capture("logged_error");
    std::shared_ptr<StackInfoSeen> seen = std::make_shared<StackInfoSeen>();
    Core::Logging::LoggerAdapter log{captured.log};
    // The second handler sits on the same logger the adapter writes to, so it sees the records of
    // the functions under test.
    void SetUp() override { captured.log.addHandler(seen); }
};

TEST_F(LoggedErrorTest, ErrorLogsFirstWithTheStackUnlessForTheUser) {
    // The percent sign must survive in both the exception and the record: the message is not
    // treated as a format string.
    const Core::ValueError internal = error<Core::ValueError>(log, "bad 100%");
    const Core::UserError for_user = error<Core::UserError>(log, "stop");
    EXPECT_STREQ(internal.what(), "bad 100%");
    EXPECT_STREQ(for_user.what(), "stop");
    ASSERT_EQ(seen->records.size(), 2u);
    EXPECT_EQ(seen->records[0].message, "bad 100%");
    EXPECT_EQ(seen->records[0].levelno, Core::Logging::ERROR);
    EXPECT_EQ(seen->records[0].filename, "logged_error_test.cpp");
    // The internal error carries the stack for whoever debugs it. A UserError is meant for the
    // user, so its record goes without.
    EXPECT_EQ(seen->with_stack, (std::vector<bool>{true, false}));
}

TEST_F(LoggedErrorTest, MakeErrorUsesTheCallersLogFunction) {
    // The level comes from the LogFunction, so the exception here is logged at INFO and not as an
    // error.
    const Core::RuntimeError e =
        make_error<Core::RuntimeError>(LogFunction(captured.log, Core::Logging::INFO), "note");
    EXPECT_STREQ(e.what(), "note");
    ASSERT_EQ(seen->records.size(), 1u);
    EXPECT_EQ(seen->records[0].levelno, Core::Logging::INFO);
    EXPECT_EQ(seen->records[0].message, "note");
}

TEST_F(LoggedErrorTest, AFailureMadeWhileHandlingAnotherTakesOverItsTrace) {
    std::string handled_trace;
    std::string new_trace;
    try {
        throw Core::KeyError("inner");
    } catch (const Core::KeyError& inner) {
        handled_trace = inner.trace().to_string();
        // This has to be called inside the catch block, because the trace is taken from the
        // exception being handled at that moment. The new exception is never thrown itself.
        new_trace = error<Core::ValueError>(log, "outer").trace().to_string();
    }
    EXPECT_FALSE(handled_trace.empty());
    EXPECT_EQ(new_trace, handled_trace);
}

TEST_F(LoggedErrorTest, WarnLogsAndShowsTheCallersPlace) {
    std::vector<Core::Warning> warnings;
    Core::ShowWarning previous =
        Core::set_show_warning([&](const Core::Warning& w) { warnings.push_back(w); });
    // Must stay directly above the warn call: adding a line between them breaks the checks of both
    // line numbers.
    const int line = __LINE__ + 1;
    warn(log, "careful");
    Core::set_show_warning(previous);
    ASSERT_EQ(seen->records.size(), 1u);
    EXPECT_EQ(seen->records[0].levelno, Core::Logging::WARNING);
    EXPECT_EQ(seen->records[0].lineno, line);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "careful");
    EXPECT_EQ(warnings[0].category, "UserWarning");
    EXPECT_TRUE(warnings[0].filename.ends_with("tests/Halvern/detail/vyr/logged_error_test.cpp"))
        << warnings[0].filename;
    EXPECT_EQ(warnings[0].lineno, line);
}

TEST(ShowWarningTest, OneLineOnStandardErrorWithPlaceLabelAndMessage) {
    Core::CapturedStream err(Core::stderr_stream(), true);
    // Clears the hook while remembering the one in place, which is put back before the text is
    // checked.
    Core::ShowWarning previous = Core::set_show_warning({});
    install_show_warning();
    // This too must stay directly above the call whose line it predicts.
    const int line = __LINE__ + 1;
    Core::issue_warning("careful");
    _show_warning({"other", "DeprecationWarning", "a.cpp", 3});
    Core::set_show_warning(previous);
    // The category "UserWarning" is printed as "User warning", while "DeprecationWarning" is
    // printed as it stands. The place comes first, and the message is the highlighted last part.
    EXPECT_EQ(err.text(),
              "\x1b[30;1mtests/Halvern/detail/vyr/logged_error_test.cpp:" + std::to_string(line) +
                  ": \x1b[0mUser warning: \x1b[33;1mcareful\x1b[0m\n" +
                  "\x1b[30;1ma.cpp:3: \x1b[0mDeprecationWarning: \x1b[33;1mother\x1b[0m\n");
}

}  // namespace
}  // namespace Halvern::detail::vyr
