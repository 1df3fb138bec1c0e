/*
 * Checks the wrapper that logs a function's name and arguments and then calls it. log_func_call
 * takes the logger, the name and the parameter names, and what it returns takes the function and
 * gives back the traced callable. The arguments become values just for the log line; the function
 * itself receives the originals.
 */
#include "Core/Logging/log_func_call.hpp"

#include <gtest/gtest.h>

#include "Core/App/confidential_data.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/error.hpp"
#include "capture_handler.hpp"

namespace Core::Logging {
namespace {

// The tests compare the words of a line, so escape sequences are taken out first.
std::vector<std::string> plain(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(TextTools::strip_ansi(l));
    return out;
}

TEST(LogFuncCall, LogsThePassedArgumentsWithConfidentialOnesHidden) {
    auto [log, handler] = testing::capture("traced");
    Value received;
    // Three names are given but two arguments are passed, so "retries" is missing from the line.
    // Its default is applied in the lambda itself, and 3 letters plus 3 retries give 6.
    auto login = log_func_call(getLogger(log.name()), "login", {"user", "password", "retries"})(
        [&](const std::string& user, const Value& password, int retries = 3) {
            received = password;
            return user.size() + static_cast<size_t>(retries);
        });
    EXPECT_EQ(login(std::string("ann"), App::ConfidentialStr("s3cret")), 6u);
    EXPECT_EQ(received.as_text(), "s3cret") << "the function gets the real value";
    EXPECT_EQ(
        plain(handler->lines),
        (std::vector<std::string>{"calling login(**{'user': 'ann', 'password': '********'})"}));

    auto nop = log_func_call(log, "nop", {})([] {});
    nop();
    EXPECT_EQ(plain(handler->lines).back(), "calling nop(**{})");
}

struct Counted {
    int* conversions;
};
// Found through the argument's type when a value is needed. The counter is reached by pointer, so
// copies of the object still count in the same place.
Value to_value(const Counted& c) {
    ++*c.conversions;
    return Value("counted");
}

TEST(LogFuncCall, WithDebugOffNothingIsConvertedOrLogged) {
    auto [log, handler] = testing::capture("traced-off", INFO);
    int conversions = 0, calls = 0;
    auto traced = log_func_call(log, "work", {"item"})([&](const Counted&) { ++calls; });
    traced(Counted{&conversions});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(conversions, 0);
    EXPECT_TRUE(handler->lines.empty());
    // The wrapper was made while debug was off, so it must ask the logger's level on each call.
    log.setLevel(DEBUG);
    traced(Counted{&conversions});
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(plain(handler->lines),
              (std::vector<std::string>{"calling work(**{'item': 'counted'})"}));
}

TEST(LogFuncCall, FailuresPassThroughAndExtraArgumentsFailBeforeTheCall) {
    auto [log, handler] = testing::capture("traced-fail");
    int calls = 0;
    auto failing = log_func_call(log, "failing", {"x"})([&](int) -> int {
        ++calls;
        throw UserBreak();
    });
    EXPECT_THROW(failing(1), UserBreak);
    // The lambda would accept any number of arguments, so the failure must come from the wrapper,
    // which has one name for two arguments. The count stays at 1, from the failing call above.
    auto variadic = log_func_call(log, "variadic", {"x"})([&](auto&&...) { ++calls; });
    try {
        variadic(1, 2);
        FAIL() << "no failure";
    } catch (const TypeError& e) {
        EXPECT_STREQ(e.what(), "variadic() takes 1 positional arguments but 2 were given");
    }
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace Core::Logging
