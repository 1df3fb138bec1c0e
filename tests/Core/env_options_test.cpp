/*
 * Checks the options read from environment variables whose names the program sets first through
 * set_env_option_names. The names are shared state that later calls of the env_ functions look up,
 * so every test sets them before it reads. A bad value goes to the report callback and is also
 * thrown as UserError.
 */
#include "Core/env_options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"

namespace Core {
namespace {

// The options are read under the names a program gives, and only then; a
// bad value goes to the program's report before it fails.
class EnvOptionNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        env_.set("CORE_TEST_IS_TERMINAL", nullptr);
        env_.set("CORE_TEST_WIDTH", nullptr);
    }
    // The names outlive the fixture and their callback holds its this pointer, so they must be
    // cleared before reports_ is destroyed.
    void TearDown() override { set_env_option_names({}); }
    void use_names() {
        set_env_option_names({.is_terminal = "CORE_TEST_IS_TERMINAL",
                              .width = "CORE_TEST_WIDTH",
                              .report_bad_value = [this](const std::string& message) {
                                  reports_.push_back(message);
                              }});
    }

    test_support::ScopedEnv env_;
    std::vector<std::string> reports_;
};

TEST_F(EnvOptionNamesTest, WithoutNamesNothingIsRead) {
    env_.set("CORE_TEST_IS_TERMINAL", "0");
    env_.set("CORE_TEST_WIDTH", "wide");
    // With no names, the values set above must not matter: \"wide\" would fail if it were read,
    // and the width falls back to 80.
    set_env_option_names({});
    EXPECT_EQ(env_is_stdout_terminal(), std::nullopt);
    EXPECT_EQ(env_stdout_columns(), 80);
}

TEST_F(EnvOptionNamesTest, ReadsTheGivenNames) {
    env_.set("CORE_TEST_IS_TERMINAL", "no");
    // Underscores between digits are accepted, so this text reads as 1000.
    env_.set("CORE_TEST_WIDTH", "1_000");
    use_names();
    EXPECT_EQ(env_is_stdout_terminal(), false);
    EXPECT_EQ(env_stdout_columns(), 1000);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(EnvOptionNamesTest, ABadValueIsReportedUnderItsNameEachTimeItFails) {
    env_.set("CORE_TEST_WIDTH", "wide");
    use_names();
    const std::string message =
        "Bad value of CORE_TEST_WIDTH environment variable: expected integer but got 'wide'.";
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)env_stdout_columns();
            FAIL() << "no failure";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    // Two failed reads leave two reports: the failure is neither remembered nor reported just
    // once.
    EXPECT_EQ(reports_, (std::vector<std::string>{message, message}));
}

}  // namespace
}  // namespace Core
