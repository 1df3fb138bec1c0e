// The toolkit's parsing: option forms, processing order, environment
// values, arguments and its usage failures.
#include "Core/CmdLine/toolkit/command.hpp"

#include <gtest/gtest.h>

#include "Core/CmdLine/toolkit/context.hpp"
#include "Core/CmdLine/toolkit/errors.hpp"
#include "Core/CmdLine/toolkit/formatter.hpp"
#include "support/scoped_env.hpp"

namespace Core::CmdLine::toolkit {
namespace {

// A command recording the values its callback got.
struct Recorder {
    // Overwritten by each callback run. If parsing fails before the callback, it still holds the
    // values of the run before.
    Mapping seen;
    std::shared_ptr<Command> command;

    // The callback captures this, so a Recorder has to stay where it was built: a copy would share
    // the command, which would go on writing into the first object's map.
    explicit Recorder(std::vector<ParamPtr> params, ContextSettings settings = {}) {
        CommandSpec spec;
        spec.name = "cmd";
        spec.params = std::move(params);
        spec.context_settings = std::move(settings);
        spec.callback = [this](Context&, Mapping& kwargs) -> Value {
            seen = kwargs;
            return Value();
        };
        command = std::make_shared<Command>(std::move(spec));
    }

    // With standalone_mode off, usage failures reach the caller as exceptions, which the failure
    // tests catch. The fixed prog_name is what their expected usage lines begin with.
    Mapping run(std::vector<std::string> args, std::optional<std::string> prefix = std::nullopt) {
        command->main(
            std::move(args),
            {.prog_name = "prog", .auto_envvar_prefix = prefix, .standalone_mode = false});
        return seen;
    }
};

std::vector<ParamPtr> sample_params() {
    auto a = Option::flag({"-a"}, "A.");
    auto b = Option::flag({"-b"}, "B.");
    auto name = Option::value({"--name", "-n"}, string_type(), "Name.");
    auto count = Option::value({"--count"}, int_type(), "Count.");
    // An option with a default shows up as 1 when it is not given, whereas --name, which has none,
    // comes out null.
    count->default_value = 1;
    auto tag = Option::value({"--tag"}, string_type(), "Tag.");
    tag->multiple = true;
    // The false makes the argument optional, so a run without words gives an empty sequence.
    // MissingRequiredArgument leaves this parameter out and gets a failure instead.
    auto rest = std::make_shared<Argument>("rest", string_type(), false);
    // A count of -1 gathers all the remaining words, as in "p1 p2" below.
    rest->nargs = -1;
    return {a, b, name, count, tag, rest};
}

// The second case splits "-ab" into two flags and repeats --tag to collect both values. In the
// third, "-nvalue" carries its value in the same word, and "--" ends the options, so "-a" and
// "--count" land in rest while a stays false and count keeps its default.
TEST(ToolkitParsing, OptionForms) {
    struct Case {
        std::vector<std::string> args;
        Mapping expected;
    } cases[] = {
        {{},
         {{"a", false},
          {"b", false},
          {"name", nullptr},
          {"count", 1},
          {"tag", Sequence{}},
          {"rest", Sequence{}}}},
        {{"-ab", "--name=x", "--count", "7", "--tag", "t1", "--tag=t2", "p1", "p2"},
         {{"a", true},
          {"b", true},
          {"name", "x"},
          {"count", 7},
          {"tag", Sequence{"t1", "t2"}},
          {"rest", Sequence{"p1", "p2"}}}},
        {{"-nvalue", "--", "-a", "--count"},
         {{"a", false},
          {"b", false},
          {"name", "value"},
          {"count", 1},
          {"tag", Sequence{}},
          {"rest", Sequence{"-a", "--count"}}}},
        {{"-n", "-a"},  // a value option takes the next word whatever it looks like
         {{"a", false},
          {"b", false},
          {"name", "-a"},
          {"count", 1},
          {"tag", Sequence{}},
          {"rest", Sequence{}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Recorder recorder(sample_params());
        Mapping seen = recorder.run(c.args);
        // Only the expected keys are compared, so an additional key in the callback's values would
        // go unnoticed. The ASSERT leaves the test before at() is asked for a key that is not
        // there.
        for (const auto& [key, value] : c.expected) {
            ASSERT_TRUE(seen.contains(key)) << to_string(key);
            EXPECT_EQ(seen.at(key), value) << to_string(key) << ": " << repr(seen.at(key));
        }
    }
}

// Short options are read letter by letter: in "-ax" the a is accepted and x fails, and in "-a=1"
// the "=" is taken as the next letter, which gives "-=" in the message. "--nme" is close to one
// name only, while "--ta" is close to two and lists --tag first.
TEST(ToolkitParsing, UsageFailures) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-x"}, "No such option: -x"},
        {{"-ax"}, "No such option: -x"},
        {{"--name"}, "Option '--name' requires an argument."},
        {{"-a=1"}, "No such option: -="},
        // One close name is a second sentence; several are listed.
        {{"--nme"}, "No such option: --nme. Did you mean --name?"},
        {{"--ta"}, "No such option: --ta (Possible options: --tag, --name)"},
        {{"--count", "many"}, "Invalid value for '--count': 'many' is not a valid integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Recorder recorder(sample_params());
        try {
            recorder.run(c.args);
            FAIL() << "no failure";
        } catch (const UsageError& e) {
            EXPECT_EQ(e.format_message(), c.message);
            // The text form, which a call trace's description shows.
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.exit_code(), 2);
            // rfind with position 0 can match only at the start, so this is a prefix test. The
            // brackets and dots around REST come from its being optional and repeatable.
            EXPECT_EQ(e.render().rfind("Usage: prog [OPTIONS] [REST]...\n", 0), 0u) << e.render();
        }
    }
}

// The variable's name is the prefix and the parameter's name in capitals, joined by an underscore:
// "app" and "tag" give APP_TAG. The text is then converted for the parameter, so "yes" becomes
// true for a flag and "x y" is split at the blank into two values for the repeatable option.
TEST(ToolkitParsing, EnvironmentValuesUnderThePrefix) {
    Recorder recorder(sample_params());
    test_support::ScopedEnv env;
    env.set("APP_NAME", "from-env");
    env.set("APP_A", "yes");
    env.set("APP_TAG", "x y");
    Mapping seen = recorder.run({}, "app");
    EXPECT_EQ(seen.at("name"), Value("from-env"));
    EXPECT_EQ(seen.at("a"), Value(true));
    EXPECT_EQ(seen.at("tag"), Value(Sequence{"x", "y"}));
    // The command line wins over the environment.
    seen = recorder.run({"--name", "typed"}, "app");
    EXPECT_EQ(seen.at("name"), Value("typed"));
    // Without a prefix nothing is read.
    seen = recorder.run({});
    // APP_NAME is still set at this point, so the null shows that it is the missing prefix that
    // stops the lookup.
    EXPECT_EQ(seen.at("name"), Value());
}

TEST(ToolkitParsing, EagerOptionsFirstThenInTheOrderGiven) {
    std::vector<std::string> order;
    auto track = [&](std::string name, bool eager) {
        auto option = Option::flag({"--" + name}, "");
        option->is_eager = eager;
        // The name is captured by value because it is local to track and gone by the time the
        // callback runs. The order vector is captured by reference and outlives the recorder.
        option->callback = [&order, name](Context&, Parameter&, const Value& v) {
            // A flag that was not given has the value false, and this test keeps it out of the
            // list.
            if (v) order.push_back(name);
            return v;
        };
        return option;
    };
    Recorder recorder({track("one", false), track("two", false), track("eager", true)});
    // The eager option is typed last and declared last, yet has to run first. The other two are
    // declared as one, two but typed as two, one, so the expected result tells typing order from
    // declaration order.
    recorder.run({"--two", "--one", "--eager"});
    EXPECT_EQ(order, (std::vector<std::string>{"eager", "two", "one"}));
}

TEST(ToolkitParsing, MissingRequiredArgument) {
    // An Argument is required unless told otherwise. Its display name is the parameter name in
    // capitals, without brackets in the usage line.
    Recorder recorder({std::make_shared<Argument>("dest_dir", string_type())});
    try {
        recorder.run({});
        FAIL() << "no failure";
    } catch (const MissingParameter& e) {
        EXPECT_EQ(e.render(),
                  "Usage: prog [OPTIONS] DEST_DIR\nTry 'prog --help' for help.\n\n"
                  "Error: Missing argument 'DEST_DIR'.");
        EXPECT_EQ(std::string(e.what()), "Missing argument 'DEST_DIR'.");
    }
}

// The width is inclusive: "aaa bbb" fills 7 exactly. A word longer than the width is cut, so ten
// letters at width 4 give 4, 4 and 2. The last argument turns on paragraph handling, where blank
// lines survive and a paragraph keeps its own indent.
TEST(HelpFormatter, WrapsTextAndKeepsParagraphs) {
    EXPECT_EQ(wrap_text("aaa bbb ccc ddd", 7), "aaa bbb\nccc ddd");
    EXPECT_EQ(wrap_text("abcdefghij", 4), "abcd\nefgh\nij");
    EXPECT_EQ(wrap_text("one two\n\nthree", 20, "  ", "  ", true), "  one two\n\n  three");
    EXPECT_EQ(wrap_text("first\n\n  indented para", 40, "", "", true), "first\n\n  indented para");
    // Escape sequences count as nothing and the two-byte é as one, leaving a, b, c and é.
    EXPECT_EQ(term_len("\x1b[1mab\x1b[0mc\xc3\xa9"), 4u);
}

TEST(HelpFormatter, CutsAndBreaksOnlyBetweenCharacters) {
    const std::string e = "\xc3\xa9";  // "é", two bytes
    // Width counts characters, not bytes: five é at width 2 break as 2, 2 and 1, although each
    // takes two bytes.
    EXPECT_EQ(wrap_text(e + e + e + e + e, 2), e + e + "\n" + e + e + "\n" + e);
    struct Case {
        std::string help;
        size_t limit;
        std::string short_help;
    };
    // The first text is a single word, cut to two characters plus three dots, which makes the
    // limit of 5. The second has 11 characters against a limit of 8 and is cut at the end of a
    // word. The third has 5 characters, or 7 bytes, and stays whole.
    const Case cases[] = {
        {e + e + e + e + e + e + e + e + e, 5, e + e + "..."},
        {"a" + e + " b" + e + " c" + e + " d" + e, 8, "a" + e + "..."},
        {"a" + e + " b" + e, 8, "a" + e + " b" + e},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        CommandSpec spec;
        spec.name = "cmd";
        spec.short_help = c.help;
        EXPECT_EQ(Command(std::move(spec)).get_short_help_str(c.limit), c.short_help);
    }
}

}  // namespace
}  // namespace Core::CmdLine::toolkit
