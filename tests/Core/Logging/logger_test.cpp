/*
 * Checks loggers as a tree: how levels are inherited, which handlers a record reaches, what a
 * record holds and when arguments are converted. Most tests attach a capturing handler to a named
 * logger and compare the lines or records it kept. Loggers are found by name and the same name
 * gives the same object, so the tests use different names to keep settings from leaking from one
 * to another.
 */
#include "Core/Logging/logger.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "Core/Logging/formatter.hpp"
#include "Core/console_stream.hpp"
#include "Core/error.hpp"
#include "capture_handler.hpp"

namespace Core::Logging {
namespace {

using testing::capture;
using testing::CaptureHandler;

TEST(Logger, EffectiveLevelComesFromTheNearestAncestorWithALevel) {
    // The leaf is made before its ancestors, so its parent has to be corrected when they appear:
    // first to "lt1.a", then to "lt1.a.b".
    Logger& leaf = get_logger("lt1.a.b.c");
    Logger& top = get_logger("lt1.a");
    EXPECT_EQ(leaf.parent(), &top)
        << "an existing ancestor is the parent, not the missing one between";
    top.setLevel(INFO);
    EXPECT_EQ(leaf.getEffectiveLevel(), INFO);
    Logger& middle = get_logger("lt1.a.b");
    EXPECT_EQ(leaf.parent(), &middle) << "a logger made later between takes its children";
    EXPECT_EQ(middle.parent(), &top);
    middle.setLevel(ERROR);
    EXPECT_EQ(leaf.getEffectiveLevel(), ERROR);
    EXPECT_FALSE(leaf.isEnabledFor(WARNING));
    EXPECT_TRUE(leaf.isEnabledFor(ERROR));
    // NOTSET hands the decision back to the ancestors, so the leaf sees the INFO of the top logger
    // again.
    middle.setLevel(NOTSET);
    EXPECT_EQ(leaf.getEffectiveLevel(), INFO);
    EXPECT_EQ(&get_logger("lt1.a.b.c"), &leaf);
    EXPECT_EQ(&top.getChild("b"), &middle);
    EXPECT_EQ(&get_logger(""), &root_logger());
    EXPECT_EQ(&get_logger("root"), &root_logger());
    EXPECT_EQ(root_logger().parent(), nullptr);
}

TEST(Logger, RecordsPropagateToAncestorHandlersUntilPropagateIsOff) {
    auto [parent, parent_handler] = capture("propagate");
    Logger& child = parent.getChild("child");
    Logger& grandchild = child.getChild("grandchild");
    auto child_handler = std::make_shared<CaptureHandler>();
    // This level belongs to one handler: "info 1" is dropped here and still reaches the parent's
    // handler.
    child_handler->setLevel(WARNING);
    child.addHandler(child_handler);

    grandchild.info("info %d", 1);
    grandchild.warning("warning %d", 2);
    EXPECT_EQ(child_handler->lines, (std::vector<std::string>{"warning 2"}))
        << "the handler's level filters";
    EXPECT_EQ(parent_handler->lines, (std::vector<std::string>{"info 1", "warning 2"}));

    // The flag counts on the logger a record passes through, not just where it starts. The record
    // from the grandchild still reaches the child's handler and stops there.
    child.propagate = false;
    grandchild.error("stopped");
    EXPECT_EQ(child_handler->lines.back(), "stopped");
    EXPECT_EQ(parent_handler->lines.size(), 2u);
}

TEST(Logger, DisabledLoggerMakesNoRecords) {
    auto [log, handler] = capture("disabled");
    // The flag outweighs the level: even CRITICAL is refused until it is cleared.
    log.disabled = true;
    EXPECT_FALSE(log.isEnabledFor(CRITICAL));
    log.critical("x");
    EXPECT_TRUE(handler->lines.empty());
    log.disabled = false;
    log.critical("y");
    EXPECT_EQ(handler->lines, (std::vector<std::string>{"y"}));
}

TEST(Logger, RecordCarriesTheCallersSourceLocation) {
    auto [log, handler] = capture("location");
    // The logging call must stay on the very next line, or the expected number is wrong. The
    // function is TestBody because GoogleTest puts the body of a test into a method of that name.
    int line = __LINE__ + 1;
    log.warning("here %s", "x");
    ASSERT_EQ(handler->records.size(), 1u);
    const auto& r = handler->records[0];
    EXPECT_EQ(r.filename, "logger_test.cpp");
    EXPECT_EQ(r.lineno, line);
    EXPECT_EQ(r.funcName, "TestBody");
    EXPECT_EQ(r.levelname, "WARNING");
    EXPECT_EQ(r.levelno, WARNING);
    EXPECT_EQ(r.message, "here x");
    EXPECT_EQ(r.name, log.name());
}

TEST(Logger, MessageTextWithoutArgumentsIsNotFormatted) {
    auto [log, handler] = capture("plain");
    // With no arguments the text is taken as it is; formatting it would fail on the "%s" that has
    // nothing to fill it.
    log.info("100% done %s");
    EXPECT_EQ(handler->lines, (std::vector<std::string>{"100% done %s"}));
}

struct Counted {
    int* conversions;
};
Value to_value(const Counted& c) {
    ++*c.conversions;
    return Value("counted");
}

TEST(Logger, ArgumentsOfManyKindsBecomeValues) {
    auto [log, handler] = capture("kinds");
    int conversions = 0;
    // An empty optional becomes None and a filled one its content, while "%r" puts the string in
    // quotes.
    log.info("%s|%s|%s|%s|%r", std::filesystem::path("a/b"), std::optional<int>(),
             std::optional<int>(3), Counted{&conversions}, std::string("q"));
    EXPECT_EQ(handler->lines, (std::vector<std::string>{"a/b|None|3|counted|'q'"}));
    // Debug is still on here, so this call makes the second conversion. After the level rises to
    // INFO the same call makes none, and the count stays at 2.
    log.debug("%s", Counted{&conversions});
    log.setLevel(INFO);
    log.debug("%s", Counted{&conversions});
    EXPECT_EQ(conversions, 2) << "arguments of a disabled call are not converted";
}

TEST(Logger, MessageFunctionRunsOnlyWhenEnabledAndEachUseIsARecord) {
    auto [log, handler] = capture("function", INFO);
    int calls = 0;
    // The function gets a callable instead of returning a text, so it can log as many records as
    // it likes; here one run makes two.
    auto two_lines = [&](const LogCall& emit) {
        ++calls;
        emit("%s", std::string(5, '-'));
        emit("second %d", 2);
    };
    log.debug(two_lines);
    EXPECT_EQ(calls, 0);
    int line = __LINE__ + 1;
    log.info(two_lines);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handler->lines, (std::vector<std::string>{"-----", "second 2"}));
    ASSERT_EQ(handler->records.size(), 2u);
    for (const auto& r : handler->records) {
        EXPECT_EQ(r.lineno, line)
            << "both records point at the call, not into the message function";
        EXPECT_EQ(r.levelno, INFO);
        EXPECT_EQ(r.funcName, "TestBody");
    }
}

TEST(Logger, MessageFunctionMayReceiveTheArguments) {
    auto [log, handler] = capture("function-args");
    // A function with a second parameter gets the arguments as values and decides itself what to
    // do with them; here it passes them on in reverse order.
    log.info([](const LogCall& emit,
                std::span<const Value> args) { emit("%s and %s", args[1], args[0]); },
             1, "b");
    EXPECT_EQ(handler->lines, (std::vector<std::string>{"b and 1"}));
    // This function has no parameter for the arguments, so passing one is a TypeError when the
    // call is made.
    EXPECT_THROW(log.info([](const LogCall&) {}, 1), TypeError);
}

TEST(Logger, AttachedFailureAndStackAreAppended) {
    auto [log, handler] = capture("exc");
    try {
        throw ValueError("bad value");
    } catch (...) {
        // No exception is passed in: it is taken from the one being handled, so the call has to
        // stand inside the catch block.
        log.exception("failed %s", "here");
    }
    ASSERT_EQ(handler->lines.size(), 1u);
    const std::string& text = handler->lines[0];
    EXPECT_TRUE(text.starts_with("failed here\n")) << text;
    EXPECT_NE(text.find("bad value"), std::string::npos) << text;
    EXPECT_NE(text.find("ValueError"), std::string::npos) << text;

    // A null exception pointer means that there is no failure, and nothing is added after the
    // message.
    log.error("no failure", exc_info(nullptr));
    EXPECT_EQ(handler->lines.back(), "no failure");

    // The marker asks for the stack and does not count as a format argument.
    log.info("with stack", stack_info);
    EXPECT_TRUE(handler->lines.back().starts_with("with stack\nStack (most recent call last):\n"))
        << handler->lines.back();
}

TEST(Logger, ExtraAddsFieldsButNotStandardOnes) {
    auto [log, handler] = capture("extra");
    handler->setFormatter(std::make_shared<Formatter>("%(user)s: %(message)s"));
    log.info("hello", extra(Mapping{{"user", "ann"}}));
    EXPECT_EQ(handler->lines, (std::vector<std::string>{"ann: hello"}));
    try {
        // "msg" is already a field of the record. This KeyError reaches the caller, unlike a
        // failure while a handler emits, which is reported on standard error.
        log.info("hello", extra(Mapping{{"msg", "x"}}));
        FAIL() << "no failure";
    } catch (const KeyError& e) {
        EXPECT_STREQ(e.what(), "Attempt to overwrite 'msg' in LogRecord");
    }
}

TEST(Logger, FailureWhileEmittingIsReportedOnStandardErrorAndLoggingGoesOn) {
    auto [log, handler] = capture("emit-failure");
    CapturedStream err(stderr_stream(), false);
    // The mismatch is found when the message is put together during emitting, so the caller sees
    // no exception and the next record is handled as usual.
    log.info("%d items", "three");
    log.info("next");
    EXPECT_EQ(handler->lines, (std::vector<std::string>{"next"}));
    EXPECT_TRUE(err.text().starts_with("--- Logging error ---\n")) << err.text();
    EXPECT_NE(err.text().find("%d format: a real number is required, not str"), std::string::npos)
        << err.text();
    EXPECT_NE(err.text().find("Message: '%d items'\nArguments: ('three',)\n"), std::string::npos)
        << err.text();
}

}  // namespace
}  // namespace Core::Logging
