// The "while ..." scope, and how its failure chains reach the user through
// the program's error reporting.
#include "Core/App/operation_context.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Core/App/decode_user_input_file_contents.hpp"
#include "Core/App/detect_newline.hpp"
#include "Core/App/read_user_text_file.hpp"
#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/group.hpp"
#include "Core/console_stream.hpp"
#include "Core/nested_error_messages.hpp"
#include "Core/run_main.hpp"
#include "support/temp_dir.hpp"

namespace Core::App {
namespace {

TEST(OperationContext, ResultsPassThrough) {
    EXPECT_EQ(operation_context("adding", [] { return 1 + 2; }), 3);
    int target = 0;
    // The return type must be spelled out, as a lambda returns by value otherwise. Comparing the
    // addresses then shows that the caller gets the very object and not a copy.
    int& ref = operation_context("pointing", [&]() -> int& { return target; });
    EXPECT_EQ(&ref, &target);
    bool ran = false;
    // A step without a result has to work too.
    operation_context("running", [&] { ran = true; });
    EXPECT_TRUE(ran);
}

// Whatever the type of the failure, the scope throws a UserError with "while " before its
// description and keeps the original as the cause.
TEST(OperationContext, FailureBecomesTheCause) {
    struct Case {
        const char* name;
        std::function<void()> step;
        // Taken from the stored cause, so it shows that the exception keeps its own type and is
        // not cut down to a base class.
        std::string cause_type;
        std::string cause_text;
    } cases[] = {
        {"user error", [] { throw UserError("missing file"); }, "Core::UserError", "missing file"},
        {"internal failure", [] { throw KeyError("'k'"); }, "Core::KeyError", "'k'"},
        {"failure from outside the family", [] { throw std::runtime_error("disk"); },
         "std::runtime_error", "disk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            operation_context("reading file x", c.step);
            ADD_FAILURE() << "no failure";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), "while reading file x");
            EXPECT_EQ(error_type_name(e.cause()), c.cause_type);
            EXPECT_EQ(error_text(e.cause()), c.cause_text);
        }
    }
}

TEST(OperationContext, ErrorKindIsChosen) {
    try {
        // The template argument replaces the default type of the outer error; the type of the
        // cause does not depend on it.
        operation_context<UserLookupError>("looking up x", [] { throw ValueError("bad"); });
        FAIL() << "no failure";
    } catch (const UserLookupError& e) {
        EXPECT_EQ(e.message(), "while looking up x");
        EXPECT_NE(error_cast<ValueError>(e.cause()), nullptr);
    }
}

// A break and an exit request are no failures of the step. Wrapped in a UserError they would be
// reported as one, and the exit code would be lost.
TEST(OperationContext, BreaksAndExitRequestsPass) {
    EXPECT_THROW(operation_context("a", [] { throw UserBreak(); }), UserBreak);
    try {
        operation_context("a", [] { throw ExitRequest(3); });
        FAIL() << "no exit request";
    } catch (const ExitRequest& exit) {
        EXPECT_EQ(exit.code(), 3);
        // The request has not been given a cause on its way through either.
        EXPECT_FALSE(exit.cause());
    }
}

TEST(OperationContext, NestedScopesMakeAChainOutermostFirst) {
    try {
        operation_context("loading settings", [] {
            operation_context("reading settings file a.yaml",
                              [] { throw UserError("missing file"); });
        });
        FAIL() << "no failure";
    } catch (const UserError&) {
        // Each scope wraps what comes out of the one inside it, so reading the chain from the
        // outside gives the descriptions in the order the scopes were entered.
        EXPECT_EQ(Value(nested_error_messages(std::current_exception())),
                  Value(Sequence{"while loading settings", "while reading settings file a.yaml",
                                 "missing file"}));
    }
}

// A program with one command, run as the program's entry runs its group:
// the command's error-handling layer, the outermost scope and the exit.
struct Outcome {
    int exit_code;
    std::string out;
    std::string err;
};

// Runs the body as the command "load" and returns the exit code with all that was written to the
// two streams.
Outcome run_command(const std::function<void()>& body) {
    CmdLine::DeclSettings settings;
    settings.names = {"prog"};
    settings.configure_logging = false;
    // A set width keeps the output independent of the terminal the test runs in.
    settings.context_settings.terminal_width = 80;
    CmdLine::Group group(std::move(settings));
    group.command({.names = {"load"}})([body](CmdLine::toolkit::Context&, Mapping&) -> Value {
        body();
        return Value();
    });
    // The debug setting is shared by the whole program, so it is set here and not taken over from
    // an earlier test.
    CmdLine::debug_ctx.set_debug(false);
    // Both captures have to exist before the run starts and last until their texts are read in the
    // return statement.
    CapturedStream out(stdout_stream(), true);
    CapturedStream err(stderr_stream(), false);
    int code = run_main([&] {
        CmdLine::cli_main([&] {
            return group.main({"load"}, {.prog_name = "prog", .standalone_mode = false});
        })();
    });
    return {code, out.text(), err.text()};
}

// Builds one message as it is shown: the codes for red and bold before it and the reset after it.
std::string red(const std::string& text) { return "\x1b[31m\x1b[1m" + text + "\x1b[0m"; }

TEST(OperationContextReporting, UserErrorChainIsShownWithoutTrace) {
    test_support::TempDir dir;
    // The directory is new and the file is not created, so reading it fails with "missing file".
    std::string missing = (dir.path() / "settings.yaml").string();
    Outcome outcome = run_command([&] {
        operation_context("loading settings", [&] {
            operation_context("reading settings file " + missing,
                              [&] { return read_user_text_file(missing); });
        });
    });
    EXPECT_EQ(outcome.exit_code, 1);
    // One line for each link of the chain, outermost first, each with its own colour codes and
    // reset.
    EXPECT_EQ(outcome.out, red("while loading settings") + "\n" +
                               red("while reading settings file " + missing) + "\n" +
                               red("missing file") + "\n");
    EXPECT_EQ(outcome.err, "");
}

TEST(OperationContextReporting, ChainWithAnInternalRootIsAnInternalFailure) {
    // The text has an LF and a CR LF. That failure is no user error, so the chain counts as
    // internal although its outer link is a UserError.
    Outcome outcome = run_command([] {
        operation_context("reading settings file a.yaml", [] {
            return decode_user_input_file_contents("a.yaml", "a: 1\nb: 2\r\n", {}, "utf-8");
        });
    });
    // The exit code is 1 as for a user error; the two kinds differ in where and how they are
    // reported.
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    // The description and call trace of the whole chain, root cause first.
    std::string root =
        "Core::App::UnambiguousNewlines: Unambiguous newlines: Unix (LF) and "
        "Windows (CR-LF)\n";
    std::string outer = "Core::UserError: while reading settings file a.yaml\n";
    size_t root_at = outcome.err.find(root);
    size_t outer_at = outcome.err.find(outer);
    ASSERT_NE(root_at, std::string::npos) << outcome.err;
    // Without this check a text that was not found would pass the comparison below, since npos is
    // the largest size_t.
    ASSERT_NE(outer_at, std::string::npos) << outcome.err;
    EXPECT_LT(root_at, outer_at);
    // Searching backwards from index 0 can match only at the very start, so this asks whether the
    // output begins with the heading.
    EXPECT_EQ(outcome.err.rfind("Traceback (most recent call last):\n", 0), 0u);
}

}  // namespace
}  // namespace Core::App
