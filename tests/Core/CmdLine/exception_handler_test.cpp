// How failure chains are classified, laid out, printed, logged and turned
// into exit codes.
#include "Core/CmdLine/exception_handler.hpp"

#include <gtest/gtest.h>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/toolkit/errors.hpp"
#include "Core/Logging/handler.hpp"
#include "Core/Logging/log_record.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/UserError.hpp"
#include "Core/console_stream.hpp"
#include "Core/nested_error_messages.hpp"
#include "Core/stop_application.hpp"

namespace Core::CmdLine {
namespace {

// Red and bold are two separate sequences closed by one reset. Results are compared byte for byte,
// so the order counts.
std::string red(const std::string& text) { return "\x1b[31m\x1b[1m" + text + "\x1b[0m"; }

// Builds a failure with an optional cause, so nested calls read from the outermost failure to the
// root cause. It suits types that take a message and a cause; the others are made with
// std::make_exception_ptr directly.
template <class E>
std::exception_ptr make(std::string message, std::exception_ptr cause = nullptr) {
    return std::make_exception_ptr(E(std::move(message), std::move(cause)));
}

// A user error with styles of its own. The two styles differ in colour, so the printed colour
// tells which one was chosen. The theme is static because the caller gets a pointer that must stay
// valid after the return.
class ThemedError : public UserError {
  public:
    using UserError::UserError;
    const Theme* type_theme() const noexcept override {
        static const Theme theme{{"error", "magenta"}, {"warning", "yellow"}};
        return &theme;
    }
};

// Carries the same theme as ThemedError but is a stop, so the "warning" yellow is expected where
// the other type gives the "error" magenta.
class ThemedStop : public StopApplication {
  public:
    using StopApplication::StopApplication;
    const Theme* type_theme() const noexcept override {
        static const Theme theme{{"error", "magenta"}, {"warning", "yellow"}};
        return &theme;
    }
};

TEST(GetErrMsgLogMsgAndCode, ReportedChains) {
    auto group_of = [](std::string message, std::vector<std::exception_ptr> members) {
        return std::make_exception_ptr(UserErrorGroup(std::move(message), std::move(members)));
    };
    // In the expected texts a number line stands at the level of its group and the member two
    // spaces deeper. So in the nested case "N" has two spaces, its own numbers also two, and "x"
    // four. A single member gets neither a number nor an indent. A message of several lines is
    // styled once as a whole, with the indent of its later lines inside the style.
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::string expected;
    } cases[] = {
        {"user error caused by a user error: both, outer first, same level",
         make<UserError>("outer", make<UserError>("inner")), red("outer") + "\n" + red("inner")},
        {"internal failure whose root cause is a user error: the whole chain",
         make<Error>("outer", make<UserError>("root")), red("outer") + "\n" + red("root")},
        {"wrapped stop: only the stop's own message",
         make<UserError>("a", make<Error>("b", make<StopApplication>("stop"))), red("stop")},
        {"user warning like a stop", make<Error>("a", make<UserWarning>("careful")),
         red("careful")},
        {"wrapped as user error: the carried chain",
         make<Error>("outer", std::make_exception_ptr(WrappedAsUserError(
                                  make<ValueError>("bad", make<KeyError>("k"))))),
         red("outer") + "\n" + red("bad") + "\n" + red("k")},
        {"group with one member: no number line", group_of("M", {make<UserError>("A")}),
         red("M") + "\n" + red("A")},
        {"group with two members: numbered and indented",
         group_of("M", {make<UserError>("A"), make<UserError>("B", make<UserError>("B2"))}),
         red("M") + "\n" + red("1:") + "\n  " + red("A") + "\n" + red("2:") + "\n  " + red("B") +
             "\n  " + red("B2")},
        {"nested group members indent further",
         group_of("M", {group_of("N", {make<UserError>("x"), make<UserError>("y")}),
                        make<UserError>("z")}),
         red("M") + "\n" + red("1:") + "\n  " + red("N") + "\n  " + red("1:") + "\n    " +
             red("x") + "\n  " + red("2:") + "\n    " + red("y") + "\n" + red("2:") + "\n  " +
             red("z")},
        {"multi-line message: each line at the level",
         group_of("M", {make<UserError>("l1\nl2"), make<UserError>("z")}),
         red("M") + "\n" + red("1:") + "\n  \x1b[31m\x1b[1ml1\n  l2\x1b[0m\n" + red("2:") + "\n  " +
             red("z")},
        {"empty message prints nothing", make<UserError>(""), ""},
        {"styled type: the theme's error style", make<ThemedError>("themed"),
         "\x1b[35mthemed\x1b[0m"},
        {"styled stop: the theme's warning style", make<ThemedStop>("halt"), "\x1b[33mhalt\x1b[0m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = get_err_msg_log_msg_and_code(c.error);
        // An empty result would mean the failure was judged internal, and the fields below could
        // not be read.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->err_msg, c.expected);
        // The log text keeps the same escape sequences as the printed one.
        EXPECT_EQ(result->log_msg, c.expected);
        EXPECT_EQ(result->code, 1);
    }
}

TEST(GetErrMsgLogMsgAndCode, InternalFailuresAreNotReported) {
    // The root cause decides, not the outermost type: a UserError caused by an OSError is
    // internal, while an Error caused by a UserError is reported in the cases above.
    for (auto error :
         {make<Error>("plain"), make<UserError>("outer", std::make_exception_ptr(OSError("disk"))),
          std::make_exception_ptr(std::runtime_error("std"))}) {
        EXPECT_FALSE(get_err_msg_log_msg_and_code(error).has_value());
    }
}

TEST(GetErrMsgLogMsgAndCode, UserBreakAndUsageFailures) {
    // The break is found below another failure, and the outer message "x" is not shown.
    auto brk = get_err_msg_log_msg_and_code(make<Error>("x", std::make_exception_ptr(UserBreak())));
    ASSERT_TRUE(brk);
    EXPECT_EQ(brk->err_msg, red("User break"));
    EXPECT_EQ(brk->code, 1);

    auto abort = get_err_msg_log_msg_and_code(std::make_exception_ptr(toolkit::Abort()));
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->err_msg, red("User break"));

    // A usage failure gets the prefix "Error: " and code 2, which sets it apart from the code 1 of
    // the other reported failures.
    auto usage = get_err_msg_log_msg_and_code(
        std::make_exception_ptr(toolkit::UsageError("No such command 'x'.")));
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->err_msg, red("Error: No such command 'x'."));
    EXPECT_EQ(usage->log_msg, red("Error: No such command 'x'."));
    EXPECT_EQ(usage->code, 2);
}

TEST(WrappedAsUserError, TextAndScope) {
    WrappedAsUserError wrapped(make<ValueError>("bad value"));
    // message() is the fixed text alone, while what() adds the text of the failure carried inside.
    EXPECT_EQ(wrapped.message(), "Exception wrapped as user error");
    EXPECT_STREQ(wrapped.what(), "Exception wrapped as user error: bad value");

    try {
        exception_as_user_error([] { throw KeyError("k"); });
        FAIL() << "no failure";
    } catch (const WrappedAsUserError& e) {
        // The original failure is held in exception() and is not linked as a cause, so code that
        // follows causes alone would miss it.
        EXPECT_EQ(error_text(e.exception()), "k");
        EXPECT_FALSE(e.cause());
    }
    // A break and an exit request steer the program and are no errors, so they pass through with
    // their own types. A normal result is handed back unchanged.
    EXPECT_THROW(exception_as_user_error([] { throw UserBreak(); }), UserBreak);
    EXPECT_THROW(exception_as_user_error([] { throw ExitRequest(3); }), ExitRequest);
    EXPECT_EQ(exception_as_user_error([] { return 5; }), 5);
}

TEST(NestedErrorMessages, FlattensWrapsAndGroups) {
    auto error = make<UserError>(
        "[b]outer[/]",
        std::make_exception_ptr(UserErrorGroup(
            "group", {make<UserError>("a"),
                      std::make_exception_ptr(WrappedAsUserError(make<ValueError>("v")))})));
    // The messages along the chain stand side by side, outer first, and each member of the group
    // becomes a sequence of its own. The wrapped failure puts its fixed text before the message it
    // carries. Markup is dropped from "[b]outer[/]" unless the second argument asks to keep it.
    Sequence expected{"outer", "group", Sequence{"a"},
                      Sequence{"Exception wrapped as user error", "v"}};
    EXPECT_EQ(Value(nested_error_messages(error)), Value(expected));
    Sequence kept = nested_error_messages(error, true);
    EXPECT_EQ(kept[0], Value("[b]outer[/]"));
}

// Collects the records that reach it.
class RecordingHandler : public Logging::Handler {
  public:
    // This list and `with_failure` grow together, so one index means the same record in both.
    std::vector<std::pair<int, std::string>> records;
    std::vector<bool> with_failure;
    void emit(Logging::LogRecord& record) override {
        records.emplace_back(record.levelno, record.getMessage());
        with_failure.push_back(record.exc_info != nullptr);
    }
};

class HandleUserErrorTest : public testing::Test {
  protected:
    // The tests set the level themselves where it matters. Propagation is off so that records end
    // at this handler.
    void SetUp() override {
        logger_.addHandler(handler_);
        logger_.propagate = false;
    }
    // `debug_ctx` is shared by the whole program, so debug mode left on would change how later
    // tests exit.
    void TearDown() override {
        logger_.removeHandler(handler_);
        debug_ctx.set_debug(false);
    }
    Logging::Logger& logger_ = Logging::get_logger("test.handle_user_error");
    std::shared_ptr<RecordingHandler> handler_ = std::make_shared<RecordingHandler>();
};

TEST_F(HandleUserErrorTest, ReportedFailurePrintsLogsAndAsksToExit) {
    // The record still arrives at this level, so a reported failure is logged no lower than ERROR.
    logger_.setLevel(Logging::ERROR);
    CapturedStream out(stdout_stream(), false);
    try {
        handle_user_error(make<UserError>("Test UserError"), &logger_);
        FAIL() << "no exit request";
    } catch (const ExitRequest& exit) {
        EXPECT_EQ(exit.code(), 1);
    }
    EXPECT_EQ(out.text(), "Test UserError\n");
    ASSERT_EQ(handler_->records.size(), 1u);
    // The log record keeps the styles that the captured output above lacks.
    EXPECT_EQ(handler_->records[0].second, red("Test UserError"));
    // A reported failure is the user's matter, so no exception is attached and no trace would be
    // logged.
    EXPECT_FALSE(handler_->with_failure[0]);
}

TEST_F(HandleUserErrorTest, UsageFailureExitsWithItsCode) {
    CapturedStream out(stdout_stream(), false);
    try {
        // The logger may be null; the failure is then printed without being logged.
        handle_user_error(std::make_exception_ptr(toolkit::UsageError("bad")), nullptr);
        FAIL() << "no exit request";
    } catch (const ExitRequest& exit) {
        EXPECT_EQ(exit.code(), 2);
    }
    EXPECT_EQ(out.text(), "Error: bad\n");
}

TEST_F(HandleUserErrorTest, InternalFailureIsLoggedWithTraceAtDebugAndTravelsOn) {
    logger_.setLevel(Logging::DEBUG);
    CapturedStream out(stdout_stream(), false);
    // There is no exit request for an internal failure. The null result leaves it to the caller to
    // let the failure travel on, and nothing is printed here.
    Value result = handle_user_error(make<Error>("Test Exception"), &logger_);
    EXPECT_TRUE(result.is_null());
    EXPECT_EQ(out.text(), "");
    ASSERT_EQ(handler_->records.size(), 1u);
    EXPECT_EQ(handler_->records[0],
              std::make_pair(int(Logging::ERROR), std::string("Test Exception")));
    // The exception is attached to the record with the logger at DEBUG.
    EXPECT_TRUE(handler_->with_failure[0]);

    // An empty text is not logged.
    handle_user_error(make<Error>(""), &logger_);
    EXPECT_EQ(handler_->records.size(), 1u);
}

TEST_F(HandleUserErrorTest, WithDebugAReportedFailureTravelsOn) {
    debug_ctx.set_debug(true);
    CapturedStream out(stdout_stream(), false);
    // Debug mode still prints the message but does not ask to exit, so the original failure can go
    // on with its details.
    EXPECT_NO_THROW(handle_user_error(make<UserError>("shown"), nullptr));
    EXPECT_EQ(out.text(), "shown\n");
}

}  // namespace
}  // namespace Core::CmdLine
