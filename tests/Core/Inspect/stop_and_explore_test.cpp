/*
 * Checks how a StopAndExplore exception carries a function's variables to whoever catches it, and
 * how the contexts behind it are captured and merged. probe::stopper builds a Context from
 * pointers to named values, notes its own throw line in stop_line and throws. The tests either
 * catch that directly or let handle_stop_and_explore merge the variables into a Context of theirs
 * and print where the stop happened. stop_line is valid only after stopper has run.
 */
#include "Core/Inspect/stop_and_explore.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Core/Inspect/get_context.hpp"
#include "Core/Inspect/get_globals.hpp"
#include "Core/Inspect/get_locals.hpp"
#include "Core/Inspect/inject_context.hpp"
#include "Core/console_stream.hpp"

namespace Core::Inspect {
namespace probe {

const Value module_setting = "global";

int stop_line = 0;

void stopper() {
    Value answer = 42;
    Value name = "x";
    Context context =
        get_context({{"module_setting", &module_setting}}, {{"answer", &answer}, {"name", &name}});
    // The throw must stay on the very next line, since the tests compare this number with the line
    // the exception reports.
    stop_line = __LINE__ + 1;
    throw StopAndExplore(std::move(context));
}

}  // namespace probe

namespace {

TEST(StopAndExploreTest, ReportsTheStoppingFunctionAndItsLineAndCarriesItsVariables) {
    try {
        probe::stopper();
        FAIL() << "no stop";
    } catch (const StopAndExplore& stop) {
        EXPECT_EQ(stop.src_info().func_name, "stopper");
        EXPECT_EQ(stop.src_info().module_name, "Core.Inspect.probe");
        EXPECT_EQ(stop.src_info().line_no, probe::stop_line);
        EXPECT_EQ(stop.message(), "");
        EXPECT_EQ(stop.context().locals, (Mapping{{"answer", 42}, {"name", "x"}}));
        EXPECT_EQ(stop.context().globals, (Mapping{{"module_setting", "global"}}));
        // A handler written for Error also receives the stop.
        EXPECT_NE(dynamic_cast<const Error*>(&stop), nullptr);
    }
}

TEST(StopAndExploreTest, HandlerHandsTheVariablesOverAndSaysWhere) {
    // The capture has to be in place before the handler runs, because the message goes to stdout.
    CapturedStream out(stdout_stream(), false);
    // "answer" is overwritten with 42, "kept" survives because the stop has no such name, and
    // "name" is added.
    Context explored{.globals = {}, .locals = {{"answer", 0}, {"kept", true}}};
    handle_stop_and_explore(explored, probe::stopper);
    EXPECT_EQ(explored.locals, (Mapping{{"answer", 42}, {"kept", true}, {"name", "x"}}));
    EXPECT_EQ(explored.globals, (Mapping{{"module_setting", "global"}}));
    const std::string file = __FILE__;
    EXPECT_EQ(out.text(), "StopAndExplore was thrown in function Core.Inspect.probe.stopper (" +
                              file + ":" + std::to_string(probe::stop_line) +
                              ").\nYou can now explore local and global variables available at "
                              "the point of exception raising.\n");
}

TEST(StopAndExploreTest, OtherFailuresTravelOn) {
    Context explored;
    EXPECT_THROW(handle_stop_and_explore(explored, [] { throw ValueError("other"); }), ValueError);
    // A foreign exception passes through and leaves the target context untouched.
    EXPECT_TRUE(explored.locals.empty());
}

TEST(ContextTest, ExcludeLeavesOutTheVeryObjectButNotAnEqualCopy) {
    Value shared = "same";
    Value copy = shared;
    Value other = 1;
    // Exclusion goes by address, not by value: "a" and "d" both point at shared and are dropped,
    // while "b" holds an equal string in another object and stays.
    const Value* exclude[] = {&shared};
    EXPECT_EQ(get_globals({{"a", &shared}, {"b", &copy}, {"c", &other}, {"d", &shared}}, exclude),
              (Mapping{{"b", "same"}, {"c", 1}}));
    EXPECT_EQ(get_locals({{"a", &shared}, {"b", &copy}}), (Mapping{{"a", "same"}, {"b", "same"}}));
    // A null pointer stands for a variable without a value and is refused.
    EXPECT_THROW(get_locals({{"unbound", nullptr}}), ValueError);
}

TEST(ContextTest, CapturedTablesAreCopies) {
    Value counter = 1;
    Context captured = get_context({}, {{"counter", &counter}});
    counter = 2;
    EXPECT_EQ(captured.locals, (Mapping{{"counter", 1}}));
}

TEST(ContextTest, InjectReplacesByNameAndKeepsTheRest) {
    Context into{.globals = {{"g", 1}}, .locals = {{"a", 1}, {"b", 2}}};
    // Globals and locals are merged separately: "b" changes from 2 to 20, "a" stays and "c" is
    // new.
    inject_context(Context{.globals = {{"h", 3}}, .locals = {{"b", 20}, {"c", 30}}}, into);
    EXPECT_EQ(into.globals, (Mapping{{"g", 1}, {"h", 3}}));
    EXPECT_EQ(into.locals, (Mapping{{"a", 1}, {"b", 20}, {"c", 30}}));
}

}  // namespace
}  // namespace Core::Inspect
