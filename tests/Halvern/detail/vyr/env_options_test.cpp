/*
 * Checks how two environment variables override what the program believes about its standard
 * output: whether it is a terminal, and how wide it is. The text is parsed by bool_option and
 * int_option, and the outcome reaches both EchoState and Core::ConsoleStream. A good reading is
 * kept and shared, so a change to the variables takes effect after reset_env_options. The fixture
 * therefore pairs each change with a reset.
 */
#include "Halvern/detail/vyr/env_options.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Core/Logging/capture_handler.hpp"
#include "Core/Win/console.hpp"
#include "Core/console_stream.hpp"
#include "Core/warnings.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/echo_state.hpp"
#include "support/scoped_env.hpp"

namespace Halvern::detail::vyr {
namespace {

// Sets both variables for one test, collects warnings and the records of
// the "vyr" logger, and puts everything back afterwards.
class EnvOptionsTest : public ::testing::Test {
  protected:
    // The warning hook and the log handler go in before install_env_options, so whatever it
    // reports would already be collected. Both variables start out unset, whatever the surrounding
    // process has.
    void SetUp() override {
        previous_show_ = Core::set_show_warning(
            [this](const Core::Warning& warning) { warnings_.push_back(warning.message); });
        Core::Logging::Logger& log = Core::Logging::get_logger("vyr");
        log.setLevel(Core::Logging::DEBUG);
        log.addHandler(records_);
        env_.emplace();
        env_->set("VYR_STDOUT_IS_TERMINAL", nullptr);
        env_->set("VYR_STDOUT_WIDTH", nullptr);
        install_env_options();
    }
    void TearDown() override {
        // The environment is put back before the reading is reset at the end. In the other order,
        // a reading taken in between could carry this test's values into later tests.
        env_.reset();
        Core::Logging::get_logger("vyr").removeHandler(records_);
        Core::set_show_warning(previous_show_);
        detail::reset_env_options();
    }
    void set(std::optional<std::string> is_terminal, std::optional<std::string> width) {
        // An absent option becomes a null pointer, which leaves the variable unset.
        env_->set("VYR_STDOUT_IS_TERMINAL", is_terminal ? is_terminal->c_str() : nullptr);
        env_->set("VYR_STDOUT_WIDTH", width ? width->c_str() : nullptr);
        // Without this reset the reading kept from an earlier case would answer for the new
        // values, and loops that call set() repeatedly would test just their first case.
        detail::reset_env_options();
    }

    std::vector<std::string> warnings_;
    std::shared_ptr<Core::Logging::testing::CaptureHandler> records_ =
        std::make_shared<Core::Logging::testing::CaptureHandler>();
    // The writer throws its text away, because these tests ask the state questions and echo
    // nothing through it.
    EchoState state_{echo_indent, [](std::string_view) {}};

  private:
    std::optional<test_support::ScopedEnv> env_;
    Core::ShowWarning previous_show_;
};

TEST(BoolOptionTest, ReadsTheWordsOfBothSetsInAnyCase) {
    // A null value gives no answer instead of false, so callers can tell "not set" from "switched
    // off". Real booleans pass through unchanged.
    const struct {
        Core::Value value;
        std::optional<bool> expected;
    } cases[] = {
        {"1", true},      {"on", true},
        {"yes", true},    {"YES", true},
        {"True", true},   {"0", false},
        {"no", false},    {"OFF", false},
        {"false", false}, {Core::Value(), std::nullopt},
        {true, true},     {false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Core::repr(c.value));
        EXPECT_EQ(bool_option(c.value), c.expected);
    }
}

TEST(BoolOptionTest, RefusesOtherTextWithoutTrimming) {
    // Surrounding spaces are not trimmed here, unlike in int_option: " yes" is refused while " 42
    // " reads as 42. Short forms such as "y" are refused too.
    for (const char* bad : {" yes", "", "maybe", "y"}) {
        SCOPED_TRACE(bad);
        try {
            bool_option(Core::Value(bad));
            FAIL() << "no failure";
        } catch (const Core::ValueError& e) {
            EXPECT_EQ(e.message(), std::string("Expected boolean bug got ") + bad);
        }
    }
    // A number is the wrong kind of value and not merely a bad word, so it raises TypeError
    // instead of ValueError.
    EXPECT_THROW(bool_option(Core::Value(2)), Core::TypeError);
}

TEST(IntOptionTest, ReadsSignedDecimalNumbers) {
    // Spaces around the number are dropped and a single underscore may stand between digits, so
    // "1_000" reads as 1000. The lowest 64-bit number must be read without overflow, although its
    // digits alone are one more than the highest positive value.
    const struct {
        std::string text;
        int64_t expected;
    } cases[] = {{"120", 120},
                 {" 42 ", 42},
                 {"-5", -5},
                 {"+7", 7},
                 {"0", 0},
                 {"1_000", 1000},
                 {"-9223372036854775808", INT64_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(int_option(c.text), c.expected);
    }
    // Underscores that are doubled, leading or trailing are refused, as is a base prefix.
    // 9223372036854775808 is one above the 64-bit maximum and must fail, not wrap round.
    for (const char* bad :
         {"wide", "", " ", "-", "1__0", "_1", "1_", "12a", "0x10", "9223372036854775808"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(int_option(bad), Core::ValueError);
    }
}

TEST_F(EnvOptionsTest, TrueWithoutWidthWarnsOnceAndUsesEighty) {
    set("yes", std::nullopt);
    EXPECT_TRUE(state_.is_terminal());
    EXPECT_EQ(state_.columns(), 80);
    // Asking again must not add a second warning; the check below expects exactly one after three
    // questions.
    EXPECT_TRUE(state_.is_terminal());
    EXPECT_EQ(warnings_, (std::vector<std::string>{
                             "VYR_STDOUT_IS_TERMINAL is set to yes but VYR_STDOUT_WIDTH is not "
                             "set. Using default terminal width of 80 characters."}));
}

TEST_F(EnvOptionsTest, UpperCaseTrueWithWidth) {
    set("YES", "132");
    EXPECT_TRUE(state_.is_terminal());
    EXPECT_EQ(state_.columns(), 132);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(EnvOptionsTest, ZeroFallsBackToTheConsoleWhateverTheWidthSays) {
    set("0", "wide");
    // "wide" would be a bad width, yet it raises nothing: once the terminal variable says no, the
    // width variable is not read and the console's own width is used.
    EXPECT_FALSE(state_.is_terminal());
    EXPECT_EQ(state_.columns(), Core::Win::width());
}

// The width of 100 has no effect on its own. It counts when the terminal variable is set to a true
// word.
TEST_F(EnvOptionsTest, UnsetAsksTheConsole) {
    set(std::nullopt, "100");
    EXPECT_EQ(state_.is_terminal(), Core::Win::is_terminal("stdout"));
    EXPECT_EQ(state_.columns(), Core::Win::width());
}

TEST_F(EnvOptionsTest, WidthIsBroughtIntoASaneRange) {
    // The width is clamped to 0 through 4096 after it is parsed as a 64-bit number. So 4097
    // becomes 4096 and -3 becomes 0, and neither end of the 64-bit range is an error.
    const struct {
        const char* width;
        int64_t columns;
    } cases[] = {
        {" 90 ", 90},
        {"4096", 4096},
        {"4097", 4096},
        {"9223372036854775807", 4096},
        {"0", 0},
        {"-3", 0},
        {"-9223372036854775808", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        set("on", c.width);
        EXPECT_EQ(state_.columns(), c.columns);
    }
}

// Standard output's stream takes the same reading as the echo state: the
// same answer from both, and from a second stream, with one warning at most.
TEST_F(EnvOptionsTest, StandardOutputStreamSharesTheReading) {
    const struct {
        std::optional<std::string> is_terminal, width;
        std::optional<bool> expected;  // absent: what the console says
        size_t warnings;
    } cases[] = {
        {"yes", std::nullopt, true, 1},
        {"YES", "132", true, 0},
        {"0", "100", false, 0},
        {"off", std::nullopt, false, 0},
        {std::nullopt, std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.is_terminal.value_or("<unset>"));
        set(c.is_terminal, c.width);
        warnings_.clear();
        const bool expected = c.expected.value_or(Core::Win::is_terminal("stdout"));
        // Two streams are made for each case, one before and one after the echo state is asked, to
        // show that the order of the questions changes neither the answer nor the warning count.
        EXPECT_EQ(Core::ConsoleStream(Core::ConsoleStream::Which::Out).is_terminal(), expected);
        EXPECT_EQ(state_.is_terminal(), expected);
        EXPECT_EQ(Core::ConsoleStream(Core::ConsoleStream::Which::Out).is_terminal(), expected);
        EXPECT_EQ(warnings_.size(), c.warnings);
    }
}

// A bad value fails the stream's first use; the stream then goes on with
// the console's answer (it must still carry the report), while the option
// itself keeps failing.
TEST_F(EnvOptionsTest, BadValueFailsTheStreamOnceThenItKeepsTheConsolesAnswer) {
    for (const std::string bad : {" yes", ""}) {
        SCOPED_TRACE(bad);
        set(bad, std::nullopt);
        // The stream is made anew for each bad value, since it fails on its first use and not
        // again.
        Core::ConsoleStream stream(Core::ConsoleStream::Which::Out);
        try {
            (void)stream.is_terminal();
            FAIL() << "no failure";
        } catch (const Core::UserError& e) {
            EXPECT_EQ(e.message(),
                      "Bad value of VYR_STDOUT_IS_TERMINAL environment variable: expected bool but "
                      "got '" +
                          bad + "'.");
        }
        EXPECT_EQ(stream.is_terminal(), Core::Win::is_terminal("stdout"));
        EXPECT_THROW((void)state_.is_terminal(), Core::UserError);
    }
}

TEST_F(EnvOptionsTest, BadValuesFailEveryTimeWithTheirMessageAndOneErrorRecordEach) {
    const struct {
        std::optional<std::string> is_terminal, width;
        std::string message;
    } cases[] = {
        {" yes", std::nullopt,
         "Bad value of VYR_STDOUT_IS_TERMINAL environment variable: expected bool but got ' yes'."},
        {"", std::nullopt,
         "Bad value of VYR_STDOUT_IS_TERMINAL environment variable: expected bool but got ''."},
        {"maybe", "80",
         "Bad value of VYR_STDOUT_IS_TERMINAL environment variable: expected bool but got "
         "'maybe'."},
        {"1", "wide",
         "Bad value of VYR_STDOUT_WIDTH environment variable: expected integer but got 'wide'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        set(c.is_terminal, c.width);
        records_->records.clear();
        // Two attempts show that a failed reading is not kept: each call reads the variables
        // again, throws again and logs its own error record. columns() is enough to reach the
        // terminal variable as well, because the width depends on it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                (void)state_.columns();
                FAIL() << "no failure";
            } catch (const Core::UserError& e) {
                EXPECT_EQ(e.message(), c.message);
                // The UserError stands alone and does not carry the parser's error as its cause.
                EXPECT_FALSE(e.cause());
            }
        }
        ASSERT_EQ(records_->records.size(), 2u);
        EXPECT_EQ(records_->records[0].levelname, "ERROR");
        EXPECT_EQ(records_->records[0].message, c.message);
    }
}

}  // namespace
}  // namespace Halvern::detail::vyr
