/*
 * Checks how a change from one environment to another is worked out and then reported. Names are
 * matched without regard to case, a value that grew at its front or back is written with a %NAME%
 * reference to the old one, and the result is shown as "set" lines. The same changes are tested as
 * plain values, as echoed text read back through a Transcript, and as one record on a captured
 * logger. Secret values travel as ConfidentialStr and must come out masked on both routes.
 */
#include "Halvern/detail/vyr/env_changes.hpp"

#include <gtest/gtest.h>

#include "Core/App/confidential_data.hpp"
#include "Core/Logging/capture_handler.hpp"
#include "Halvern/detail/vyr/transcript.hpp"
#include "support/scoped_env.hpp"

namespace Halvern::detail::vyr {
namespace {

using namespace testing;

// The changes as "name=value" texts, in order.
std::vector<std::string> shown(const EnvChanges& changes) {
    std::vector<std::string> result;
    for (const auto& [name, value] : changes) {
        result.push_back(name.str() + "=" + Core::to_string(value));
    }
    return result;
}

TEST(EnvChangesTest, ShownChanges) {
    // A reference needs the whole old value at one end with a semicolon beside it. From C:\a to
    // C:\a;C:\b the first part equals the old value, so the rest is kept after %PATH%. From "a" to
    // "ab" there is no separator, so the new value is shown as it is. A variable missing from the
    // new environment is shown as "NAME=".
    const struct {
        const char* label;
        EnvVars old_env, new_env;
        std::vector<std::string> expected;
    } cases[] = {
        {"appended",
         {{Core::IString("PATH"), "C:\\a"}},
         {{Core::IString("PATH"), "C:\\a;C:\\b"}},
         {"PATH=%PATH%;C:\\b"}},
        {"prepended",
         {{Core::IString("PATH"), "C:\\a"}},
         {{Core::IString("PATH"), "C:\\b;C:\\a"}},
         {"PATH=C:\\b;%PATH%"}},
        {"both ends: only the front is a reference",
         {{Core::IString("PATH"), "C:\\a"}},
         {{Core::IString("PATH"), "C:\\a;C:\\b;C:\\a"}},
         {"PATH=%PATH%;C:\\b;C:\\a"}},
        {"old value inside, not at an end",
         {{Core::IString("PATH"), "a"}},
         {{Core::IString("PATH"), "b;a;c"}},
         {"PATH=b;a;c"}},
        {"no separator",
         {{Core::IString("PATH"), "a"}},
         {{Core::IString("PATH"), "ab"}},
         {"PATH=ab"}},
        {"names differing in case are one variable; the new spelling is shown",
         {{Core::IString("Path"), "C:\\a"}},
         {{Core::IString("PATH"), "C:\\b;C:\\a"}},
         {"PATH=C:\\b;%PATH%"}},
        {"values compare with regard to case",
         {{Core::IString("MODE"), "fast"}},
         {{Core::IString("mode"), "FAST"}},
         {"mode=FAST"}},
        {"same value is no change", {{Core::IString("A"), "1"}}, {{Core::IString("a"), "1"}}, {}},
        {"empty to empty is no change", {{Core::IString("A"), ""}}, {{Core::IString("A"), ""}}, {}},
        {"removed by an empty value",
         {{Core::IString("NAME"), "x"}},
         {{Core::IString("NAME"), ""}},
         {"NAME="}},
        {"removed by absence", {{Core::IString("NAME"), "x"}}, {}, {"NAME="}},
        {"added after an empty old value",
         {{Core::IString("NAME"), ""}},
         {{Core::IString("NAME"), "x"}},
         {"NAME=x"}},
        {"ordered by name without regard to case",
         {{Core::IString("b"), "1"}},
         {{Core::IString("C"), "3"}, {Core::IString("a"), "2"}},
         {"a=2", "b=", "C=3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // env_changes takes the new environment first, while env_diff below takes the old one
        // first. Both have the same type, so swapped arguments would compile and reverse the
        // result.
        EXPECT_EQ(shown(env_changes(c.new_env, c.old_env)), c.expected);
    }
}

TEST(EnvChangesTest, AbsentOldEnvIsEmptyAndHiddenNamesAreLeftOut) {
    const EnvVars new_env{{Core::IString("A"), "1"}, {Core::IString("TOKEN"), "t"}};
    EXPECT_EQ(shown(env_changes(new_env, std::nullopt)),
              (std::vector<std::string>{"A=1", "TOKEN=t"}));
    // The hidden name is given as "token" and still leaves out TOKEN, since EnvVarNames holds
    // IString, which ignores case.
    EXPECT_EQ(shown(env_changes(new_env, std::nullopt, EnvVarNames{Core::IString("token")})),
              (std::vector<std::string>{"A=1"}));
}

TEST(EnvChangesTest, DiffHoldsRemovedAddedAndChanged) {
    const EnvVars old_env{{Core::IString("gone"), "1"},
                          {Core::IString("same"), "2"},
                          {Core::IString("changed"), "3"}};
    const EnvVars new_env{{Core::IString("same"), "2"},
                          {Core::IString("Changed"), "4"},
                          {Core::IString("added"), "5"}};
    // A removed variable stays in the diff with an empty value, and "same" is left out because its
    // value did not change. "changed" and "Changed" are equal keys, so this comparison does not
    // settle which spelling the diff keeps.
    const EnvVars expected{{Core::IString("added"), "5"},
                           {Core::IString("changed"), "4"},
                           {Core::IString("gone"), ""}};
    EXPECT_EQ(env_diff(old_env, new_env), expected);
}

TEST(EnvChangesTest, BuildEnvVarsTakesTextFormsAndFoldsNames) {
    // "Path" and "PATH" fold into one entry and the later value wins, so three pairs give two
    // variables with "y" under the shared name. The number 3 is stored as the text "3".
    const EnvVars env = build_env_vars(Core::Mapping{{"Path", "x"}, {"N", 3}, {"PATH", "y"}});
    EXPECT_EQ(env.size(), 2u);
    EXPECT_EQ(env.at(Core::IString("path")), Core::Value("y"));
    EXPECT_EQ(env.at(Core::IString("n")), Core::Value("3"));
}

TEST(EnvChangesTest, EchoesSetLinesQuotedWholeAndHidesSecrets) {
    Transcript out;
    const EnvVars old_env{{Core::IString("PATH"), "C:\\a"}};
    const EnvVars new_env{{Core::IString("PATH"), "C:\\b;C:\\a"},
                          {Core::IString("MSG"), "two words"},
                          {Core::IString("TOKEN"), Core::App::ConfidentialStr("s3cret")},
                          {Core::IString("SKIP"), "x"}};
    echo_env_changes(new_env, old_env, EnvVarNames{Core::IString("skip")});
    auto g = [](const std::string& s) { return GREEN + s + RESET; };
    // The lines come in name order: MSG, PATH, TOKEN. The space in "two words" puts quotes around
    // the whole assignment, not just the value, and the quotes themselves stay outside the green.
    // SKIP is left out because it was named as hidden.
    EXPECT_EQ(out.text(), g("set") + " \"" + g("MSG=two words") + "\"\n" + g("set") + " " +
                              g("PATH=C:\\b;%PATH%") + "\n" + g("set") + " " + g("TOKEN=********") +
                              "\n");
}

TEST(EnvChangesTest, ASecretThatGrewFromTheOldValueIsHiddenWhole) {
    // "abc;def" begins with the old value "abc", so a plain text would become %KEY%;def and give
    // away the tail. The result has to stay confidential as a whole, which is why hiding it gives
    // nothing but asterisks.
    const Core::Value shown_value = new_env_var_value_using_old(
        Core::IString("KEY"), Core::Value("abc"), Core::App::ConfidentialStr("abc;def"));
    EXPECT_EQ(Core::to_string(Core::App::hide_confidential(shown_value)), "********");
}

TEST(EnvChangesTest, EchoComparesWithTheProcessEnvironmentWhenNoOldOneIsGiven) {
    // The variable is set in the real process environment in upper case, while the test below
    // names it in lower case, so that the spelling in the output tells where the name came from.
    test_support::ScopedEnv env("VYR_ENV_CHANGES_TEST", "C:\\a");
    Transcript out;
    // Both environments are given and equal, so nothing is echoed even though the process
    // environment holds the different value C:\a.
    echo_env_changes(EnvVars{{Core::IString("vyr_env_changes_test"), "C:\\a;C:\\b"}},
                     EnvVars{{Core::IString("vyr_env_changes_test"), "C:\\a;C:\\b"}});
    EXPECT_EQ(out.text(), "");
    echo_env_changes(current_env_vars());
    EXPECT_EQ(out.text(), "");
    EnvVars changed = current_env_vars();
    // Assigning through an equal key replaces the value but keeps the key already in the map,
    // hence the upper-case name in the echoed line.
    changed[Core::IString("vyr_env_changes_test")] = "C:\\a;C:\\b";
    echo_env_changes(changed);
    // The name keeps the spelling of the process environment.
    EXPECT_EQ(out.text(), GREEN + "set" + RESET + " " + GREEN +
                              "VYR_ENV_CHANGES_TEST=%VYR_ENV_CHANGES_TEST%;C:\\b" + RESET + "\n");
}

TEST(EnvChangesTest, QuietModeAndAbsentNewEnvEchoNothing) {
    Transcript out;
    echo_env_changes(std::nullopt, EnvVars{});
    {
        // Quiet mode wins even over force = true. The inner block ends it before the text is
        // checked.
        QuietMode quiet;
        echo_env_changes(EnvVars{{Core::IString("A"), "1"}}, EnvVars{}, std::nullopt,
                         {.force = true});
    }
    EXPECT_EQ(out.text(), "");
}

TEST(EnvChangesTest, LogsOneRecordOrNone) {
    auto captured = Core::Logging::testing::capture("env_changes");
    const LogFunction log(captured.log, Core::Logging::DEBUG);
    const EnvVars old_env{{Core::IString("A"), "1"}};
    // Equal environments and an absent new environment both leave the log without a record, rather
    // than with a heading and no lines under it.
    log_env_changes(log, old_env, old_env);
    log_env_changes(log, std::nullopt, old_env);
    EXPECT_TRUE(captured.handler->records.empty());
    log_env_changes(log,
                    EnvVars{{Core::IString("A"), "1;2"},
                            {Core::IString("B"), "x y"},
                            {Core::IString("P"), Core::App::ConfidentialStr("pw")},
                            {Core::IString("H"), "hidden"}},
                    old_env, EnvVarNames{Core::IString("h")});
    ASSERT_EQ(captured.handler->records.size(), 1u);
    // All changes share one message, one indented line each. A went from "1" to "1;2" and so
    // refers to its old value, "x y" gets no quotes here, unlike in the echoed form, and H is
    // missing because "h" was hidden.
    EXPECT_EQ(
        captured.handler->records[0].message,
        "Changing environment variables:\n    set A=%A%;2\n    set B=x y\n    set P=********");
    // The record must name the file that called log_env_changes, not the one that implements it.
    EXPECT_EQ(captured.handler->records[0].filename, "env_changes_test.cpp");
}

}  // namespace
}  // namespace Halvern::detail::vyr
