// Groups of the framework: help sections, advanced mode, prefixes, the
// repeat marker and the wrapping of commands.
#include "Core/CmdLine/group.hpp"

#include <gtest/gtest.h>

#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/CmdLine/exception_handler.hpp"
#include "Core/CmdLine/option.hpp"
#include "Core/CmdLine/rich_help_formatter.hpp"
#include "Core/CmdLine/toolkit/errors.hpp"
#include "Core/console_stream.hpp"
#include "Core/run_main.hpp"

namespace Core::CmdLine {
namespace {

// What one run gave: the value returned by the command and the text it printed.
struct Run {
    Value result;
    std::string out;
};

// Runs `group` on `args`; usage failures travel out.
Run run(Group& group, std::vector<std::string> args) {
    CapturedStream out(stdout_stream(), false);
    // Outside standalone mode the result and the failures come back to the test instead of ending
    // the process.
    Value result = group.main(std::move(args), {.prog_name = "prog", .standalone_mode = false});
    return {result, out.text()};
}

// Makes a command body that gives back its own text, so the result of a run tells which command
// was chosen.
Callback returning(std::string text) {
    return [text](toolkit::Context&, Mapping&) -> Value { return text; };
}

// A group with error handling and logging options off, so that only the
// help options and what a test declares are there.
DeclSettings plain_group(std::vector<ParamPtr> params = {}) {
    DeclSettings settings;
    settings.names = {"prog"};
    settings.params = std::move(params);
    settings.configure_logging = false;
    settings.on_exception = Unspecified;
    // A fixed width keeps the help layout independent of the terminal the tests run in.
    settings.context_settings.terminal_width = 80;
    return settings;
}

// Makes an option that may be given several times, which is what puts the "[+]" marker in the
// help.
std::shared_ptr<Option> repeatable(std::string name, bool advanced) {
    auto option = Option::value({"--" + name}, toolkit::string_type(), "Repeat " + name + ".");
    option->multiple = true;
    option->advanced = advanced;
    return option;
}

// A command that asks the toolkit to exit ends the process with that code,
// with and without the group's error handling around it.
TEST(Group, ExitOfACommandIsTheProcessExitCode) {
    for (const bool handled : {false, true}) {
        // Code 0 is tried too, since an exit with success must also stop the command and print
        // nothing.
        for (const int code : {3, 0}) {
            SCOPED_TRACE(std::to_string(code) + (handled ? " handled" : ""));
            DeclSettings settings = plain_group();
            if (handled) settings.on_exception = standard_handler();
            Group group(std::move(settings));
            // The body has no return statement although it promises a Value, so ctx.exit must not
            // return.
            group.command({.names = {"quit"}})(
                [code](toolkit::Context& ctx, Mapping&) -> Value { ctx.exit(code); });
            CapturedStream out(stdout_stream(), false);
            // cli_main gives back a callable, which is run at once inside run_main. The exit
            // request has to pass the group, the handler if there is one, and cli_main before it
            // becomes the status.
            const int status = run_main([&] {
                cli_main([&] {
                    return group.main({"quit"}, {.prog_name = "prog", .standalone_mode = false});
                })();
            });
            EXPECT_EQ(status, code);
            EXPECT_EQ(out.text(), "");
        }
    }
}

TEST(Group, PrefixesMatchAdvancedCommandsOnly) {
    // Only "extract" is basic. The three names that begin with "force" make both the exact match
    // and the ambiguous prefix possible.
    Group group(plain_group());
    group.command({.names = {"extract"}})(returning("extract"));
    group.command({.names = {"force-error"}, .advanced = true})(returning("force-error"));
    group.command({.names = {"force-user-error"}, .advanced = true})(returning("force-user-error"));
    group.command({.names = {"force"}, .advanced = true})(returning("force"));
    group.command({.names = {"nop"}, .advanced = true})(returning("nop"));

    EXPECT_EQ(run(group, {"n"}).result, Value("nop"));
    // A full name wins over the names it begins.
    EXPECT_EQ(run(group, {"force"}).result, Value("force"));
    // One more letter than "force-" is enough, as "force-error" no longer matches.
    EXPECT_EQ(run(group, {"force-u"}).result, Value("force-user-error"));
    // A basic command is found by its full name only.
    EXPECT_EQ(run(group, {"extract"}).result, Value("extract"));
    try {
        run(group, {"e"});
        FAIL() << "prefix of a basic command accepted";
    } catch (const toolkit::UsageError& e) {
        EXPECT_EQ(e.format_message(), "No such command 'e'.");
    }
    // Case matters.
    EXPECT_THROW(run(group, {"N"}), toolkit::UsageError);
    try {
        run(group, {"force-"});
        FAIL() << "ambiguous prefix accepted";
    } catch (const toolkit::UsageError& e) {
        EXPECT_EQ(e.format_message(),
                  "force- is ambiguous (matches are: force-error and force-user-error)");
    }
    // An empty name begins every advanced command.
    try {
        run(group, {""});
        FAIL() << "empty name accepted";
    } catch (const toolkit::UsageError& e) {
        // The matches are listed by name, not in the order of declaration, in which "force" came
        // third.
        EXPECT_EQ(e.format_message(),
                  " is ambiguous (matches are: force, force-error, force-user-error and nop)");
    }
}

TEST(Group, PrefixesCanBeTurnedOff) {
    DeclSettings settings = plain_group();
    settings.accept_command_prefixes = false;
    Group group(std::move(settings));
    group.command({.names = {"nop"}, .advanced = true})(returning("nop"));
    // The same prefix finds "nop" while prefixes are accepted.
    EXPECT_THROW(run(group, {"n"}), toolkit::UsageError);
}

// The help option names set on the group's context apply to its commands
// unless a command sets its own; usage hints name the help option that the
// failing command has.
TEST(Group, CommandsInheritTheGroupsHelpOptionNames) {
    using Names = std::optional<std::vector<std::string>>;
    // std::nullopt leaves the names unset, which is not the same as setting the usual ones: an
    // unset command takes over the group's names, and a set one keeps its own. `command_hint` is
    // the first name in the list that applies to the command, or "--help" when nothing is set.
    const struct Case {
        const char* title;
        Names group_names, command_names;
        bool dash_h_shows_help;
        const char* command_hint;
    } cases[] = {
        {"no names set", std::nullopt, std::nullopt, false, "Try 'prog export --help' for help."},
        {"names set on the group", Names({"-h", "--help"}), std::nullopt, true,
         "Try 'prog export -h' for help."},
        {"the command's own names", Names({"-h", "--help"}), Names({"--help"}), false,
         "Try 'prog export --help' for help."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DeclSettings settings = plain_group();
        settings.context_settings.help_option_names = c.group_names;
        Group group(std::move(settings));
        DeclSettings command{.names = {"export"}, .help = "Export the notes."};
        command.context_settings.help_option_names = c.command_names;
        group.command(command)(returning("exported"));

        if (c.dash_h_shows_help) {
            const auto shown = run(group, {"export", "-h"});
            // A request for help ends the run with the value 0, not with the "exported" of the
            // body.
            EXPECT_EQ(shown.result, Value(0));
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the help begins with the text.
            EXPECT_EQ(shown.out.rfind("Usage: prog export [OPTIONS]\n\n  Export the notes.", 0), 0u)
                << shown.out;
            EXPECT_NE(shown.out.find("-h, --help  Show this message and exit."), std::string::npos)
                << shown.out;
        } else {
            try {
                run(group, {"export", "-h"});
                // Unlike FAIL, this records the failure and goes on, so the checks on the usage
                // hints below still run.
                ADD_FAILURE() << "-h was accepted";
            } catch (const toolkit::UsageError& e) {
                EXPECT_EQ(e.format_message(), "No such option: -h");
            }
        }
        try {
            run(group, {"export", "--bad"});
            ADD_FAILURE() << "--bad was accepted";
        } catch (const toolkit::UsageError& e) {
            EXPECT_NE(e.render().find(c.command_hint), std::string::npos) << e.render();
        }
        // The group's own help option is "-h" whatever its context says.
        try {
            run(group, {"--bad"});
            ADD_FAILURE() << "--bad was accepted";
        } catch (const toolkit::UsageError& e) {
            EXPECT_NE(e.render().find("Try 'prog -h' for help."), std::string::npos) << e.render();
        }
    }
}

TEST(Group, SectionsFollowTheKindsOfOptionsAndCommands) {
    // The flags say which options and commands the group gets. The first pair of lists is checked
    // against the output of --help and the second against that of --advanced-help. A heading has
    // the "[+]" note only if its own section holds a repeatable option, so a repeatable advanced
    // option leaves no trace in the normal help.
    struct Case {
        const char* name;
        bool basic_repeat;
        bool advanced_option;
        bool advanced_repeat;
        bool basic_command;
        std::vector<std::string> help_has;
        std::vector<std::string> help_lacks;
        std::vector<std::string> advanced_has;
        std::vector<std::string> advanced_lacks;
    } cases[] = {
        {"only advanced commands: no Commands section",
         false,
         false,
         false,
         false,
         {"Options:\n"},
         {"Commands:", "Advanced"},
         {"Advanced commands:\n"},
         {"\nCommands:", "Advanced options"}},
        {"repeatable basic option marks Options only",
         true,
         true,
         false,
         true,
         {"Options ([+] can be repeated):\n", "--each TEXT [+]", "\nCommands:\n"},
         {"Advanced options"},
         {"Options ([+] can be repeated):\n", "Advanced options:\n"},
         {"Advanced options ([+]"}},
        {"repeatable advanced option marks Advanced options only",
         false,
         true,
         true,
         true,
         {"Options:\n"},
         {"[+]"},
         {"Options:\n", "Advanced options ([+] can be repeated):\n", "--more TEXT [+]"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ParamPtr> params;
        if (c.basic_repeat) params.push_back(repeatable("each", false));
        if (c.advanced_option) {
            auto option = c.advanced_repeat ? repeatable("more", true)
                                            : Option::flag({"--secret"}, "Secret.");
            // The plain flag is not advanced by itself; the repeatable option already is.
            option->advanced = true;
            params.push_back(option);
        }
        // A new group is built for each kind of help, but both groups hold the same option objects
        // from `params`.
        for (bool advanced : {false, true}) {
            Group group(plain_group(params));
            if (c.basic_command)
                group.command({.names = {"basic"}, .short_help = "B"})(returning(""));
            // This command is present in every case, so the normal help also shows that advanced
            // commands stay hidden.
            group.command({.names = {"adv"}, .short_help = "A", .advanced = true})(returning(""));
            std::string help = run(group, {advanced ? "--advanced-help" : "--help"}).out;
            for (const std::string& text : advanced ? c.advanced_has : c.help_has) {
                EXPECT_NE(help.find(text), std::string::npos) << text << "\nin\n" << help;
            }
            for (const std::string& text : advanced ? c.advanced_lacks : c.help_lacks) {
                EXPECT_EQ(help.find(text), std::string::npos) << text << "\nin\n" << help;
            }
        }
    }
}

TEST(Group, AdvancedHelpTextReplacesTheNormalOne) {
    auto option = Option::flag({"--thing"}, "Normal text.");
    option->advanced_help = "Advanced text.";
    DeclSettings settings = plain_group({option});
    settings.help = "Normal group help.";
    settings.advanced_help = "Advanced group help.";
    Group group(std::move(settings));
    group.command({.names = {"c"}})(returning(""));
    // Both the option and the group have an advanced text here, and the normal help must still
    // show the normal ones.
    std::string basic = run(group, {"--help"}).out;
    EXPECT_NE(basic.find("Normal text."), std::string::npos);
    EXPECT_NE(basic.find("Normal group help."), std::string::npos);
    Group group2(plain_group({Option::flag({"--thing"}, "Normal text.")}));
    // The program's own options come before the help options, so the first parameter is "--thing".
    // The list holds pointers to the base type, and the advanced text is a member of Option. It is
    // set after the group was built, so the help must read it when it is shown.
    auto advanced_option = std::dynamic_pointer_cast<Option>(group2.params().front());
    advanced_option->advanced_help = "Advanced text.";
    std::string advanced = run(group2, {"--advanced-help"}).out;
    EXPECT_NE(advanced.find("Advanced text."), std::string::npos);
    EXPECT_EQ(advanced.find("Normal text."), std::string::npos);
}

TEST(Group, DefinitionListColumnIsThreeEighthsOfTheWidth) {
    install_rich_help_formatter(Theme{});
    // A first column longer than the limit moves its text to the next line.
    auto option =
        Option::value({"--a-rather-long-option-name-here-too"}, toolkit::string_type(), "Text.");
    for (int width : {80, 100}) {
        SCOPED_TRACE(width);
        DeclSettings settings = plain_group({option});
        settings.context_settings.terminal_width = width;
        settings.context_settings.max_content_width = width;
        Group group(std::move(settings));
        group.command({.names = {"c"}})(returning(""));
        std::string help = run(group, {"--help"}).out;
        // The terminal width given is the formatter's width: 80 gives a
        // first column of at most 30, 100 of at most 37.
        int formatter_width = width;
        // The limit plus two spaces of indent and two of gap gives where the text starts. Integer
        // division rounds down: 80 gives 30 and column 34, 100 gives 37 and column 41.
        size_t column = static_cast<size_t>(formatter_width * 3 / 8) + 2 + 2;
        std::string row = "  --a-rather-long-option-name-here-too TEXT";
        // The row is 43 characters long, so it passes both columns. A shorter one would keep its
        // text on the same line and the next check would not apply.
        ASSERT_GT(row.size(), column);
        EXPECT_NE(help.find(row + "\n" + std::string(column, ' ') + "Text.\n"), std::string::npos)
            << help;
        // The short row takes 12 characters and is filled up to the same column, with 22 spaces at
        // width 80 and 29 at width 100.
        EXPECT_NE(help.find("  -h, --help" + std::string(column - 12, ' ') + "Show this message"),
                  std::string::npos)
            << help;
    }
}

TEST(Group, CommandsAreWrappedErrorHandlingOutsideTheProgramsWrapper) {
    // Every part notes its turn here, so the one list shows both when a command is decorated and
    // how its layers run.
    std::vector<std::string> calls;
    DeclSettings settings = plain_group();
    settings.configure_logging = false;
    // The handler returns instead of throwing, and its value becomes the result of the run.
    settings.on_exception = ExceptionHandler([&](const std::exception_ptr& e) -> Value {
        calls.push_back("handler:" + error_text(e));
        return Value("absorbed");
    });
    // Called when the command is declared, not when it runs, which is why "decorate:fail" comes
    // first in the list.
    settings.make_command_decorator = [&](const std::vector<std::string>& names,
                                          const DeclSettings&) -> CallbackWrapper {
        calls.push_back("decorate:" + names.front());
        return [&](Callback body) -> Callback {
            // `body` is a parameter of the outer function, which has returned by the time the
            // command runs, so it must be copied. `calls` belongs to the test and outlives the
            // group's run, so a reference is enough.
            return [&, body](toolkit::Context& ctx, Mapping& kwargs) {
                calls.push_back("wrapper");
                return body(ctx, kwargs);
            };
        };
    };
    Group group(std::move(settings));
    group.command({.names = {"fail"}})([&](toolkit::Context&, Mapping&) -> Value {
        calls.push_back("body");
        throw Error("boom");
    });
    // The failure leaves the body, passes the program's wrapper and then reaches the handler. Were
    // the handler inside, the wrapper would see the value "absorbed" and no failure.
    EXPECT_EQ(run(group, {"fail"}).result, Value("absorbed"));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"decorate:fail", "wrapper", "body", "handler:boom"}));
}

TEST(Group, OneDebugOptionAndTheParameterOrder) {
    // Starts from default settings, not plain_group, so the logging options are declared as well.
    DeclSettings settings;
    settings.names = {"prog"};
    settings.params = {Option::flag({"--own"}, "Own.")};
    Group group(std::move(settings));
    std::vector<std::string> names;
    for (const ParamPtr& p : group.params()) names.push_back(p->name);
    // The program's own option comes first, then the six logging options in the reverse of the
    // order in which the logging layer declares them, then the two help options. The whole list is
    // compared, so a second "debug" would fail the test.
    EXPECT_EQ(names, (std::vector<std::string>{"own", "verbose", "quiet", "debug", "logging_config",
                                               "log_file", "debug_logging_config", "advanced_help",
                                               "help"}));
}

TEST(Group, FlagsSetTheDebugContextAndNoFormsClearIt) {
    // The debug context is shared by the whole program. A destructor clears it however the test
    // ends, also when a run throws.
    struct Reset {
        ~Reset() {
            debug_ctx.set_debug(false);
            debug_ctx.set_verbose(false);
            debug_ctx.set_quiet(false);
            debug_ctx.set_debug_logging_config(false);
        }
    } reset;
    Group group(DeclSettings{.names = {"prog"}});
    group.command({.names = {"c"}})(returning(""));
    // The flags stand before the command name, so the group reads them and not the command.
    run(group, {"-d", "-v", "-q", "--debug-logging-config", "c"});
    EXPECT_TRUE(debug_ctx.debug());
    EXPECT_TRUE(debug_ctx.verbose());
    EXPECT_TRUE(debug_ctx.quiet());
    EXPECT_TRUE(debug_ctx.debug_logging_config());
    // A new run with the negative forms has to clear the values that the first run left in the
    // shared context.
    run(group, {"--no-debug", "--no-verbose", "--no-quiet", "c"});
    EXPECT_FALSE(debug_ctx.debug());
    EXPECT_FALSE(debug_ctx.verbose());
    EXPECT_FALSE(debug_ctx.quiet());
    // The second run gave no negative form for this flag, so it is cleared by hand.
    debug_ctx.set_debug_logging_config(false);
}

}  // namespace
}  // namespace Core::CmdLine
