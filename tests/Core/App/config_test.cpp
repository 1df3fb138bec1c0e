/*
 * Pins down how configurations are located, read, merged, sliced and shown, with gmock and gtest.
 * A configuration is a mapping paired with a table from the path of each scalar value to the
 * source it came from. Most checks look at both halves, because an operation that changes values
 * must keep the table in step with them. The small helpers turn tables, log records and exception
 * chains into plain vectors, so that order and text are compared together. Tests that touch files
 * or the environment work in a temporary directory of their own.
 */
#include "Core/App/config.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/App/confidential_data.hpp"
#include "Core/App/default_app_name.hpp"
#include "Core/App/exe_filename.hpp"
#include "Core/Logging/capture_handler.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/UserError.hpp"
#include "Core/Yaml/commented.hpp"
#include "Core/error.hpp"
#include "Core/warnings.hpp"
#include "support/print_value.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace Core::App {
namespace {

namespace fs = std::filesystem;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// One shared object, because the tests that look up a source compare the pointers, not the texts.
const ConfigSourcePtr BY_DEFAULT = std::make_shared<TextConfigSource>("by default");

// Each call makes a new object, so two sources with equal text are still different pointers. Tests
// using this compare the text through to_string or repr.
ConfigSourcePtr src(const std::string& text) { return std::make_shared<TextConfigSource>(text); }

// Keeps the iteration order of the table, so a comparison with the result checks the order of the
// entries too. The configuration must have a source table, as the pointer to it is dereferenced
// unchecked.
std::vector<CfgPath> paths_of(const Value& cfg) {
    std::vector<CfgPath> paths;
    for (const auto& entry : *config_source(cfg)) paths.push_back(entry.first);
    return paths;
}

// The records of one logger while the capture lives.
class CapturedLog {
  public:
    // The old level is read in the initializer list, before the body lowers it to DEBUG. The
    // logger name must be the one the tested code writes to, or the capture stays empty.
    explicit CapturedLog(const char* name)
        : logger_(Logging::get_logger(name)),
          saved_level_(logger_.level()),
          handler_(std::make_shared<Logging::testing::CaptureHandler>()) {
        logger_.setLevel(Logging::DEBUG);
        logger_.propagate = false;
        logger_.addHandler(handler_);
    }
    // Runs also when a failed ASSERT or an exception leaves the test early, so the handler and the
    // lowered level do not leak into later tests.
    ~CapturedLog() {
        logger_.removeHandler(handler_);
        logger_.setLevel(saved_level_);
        logger_.propagate = true;
    }
    // A copy taken at the time of the call. Records logged afterwards need a new call.
    std::vector<std::string> messages() const {
        std::vector<std::string> messages;
        for (const auto& record : handler_->records) messages.push_back(record.message);
        return messages;
    }
    // Runs parallel to messages(): the same index in both belongs to the same record.
    std::vector<std::string> levels() const {
        std::vector<std::string> levels;
        for (const auto& record : handler_->records) levels.push_back(record.levelname);
        return levels;
    }

  private:
    // Members are initialized in the order of declaration, so logger_ must stay ahead of
    // saved_level_, which is read from it.
    Logging::Logger& logger_;
    int saved_level_;
    std::shared_ptr<Logging::testing::CaptureHandler> handler_;
};

// The expected names are tied to the name of the test program, so renaming the build target breaks
// this test and the default name check in the search order test. Comparing addresses proves that
// both functions return a reference to one lasting object, not a new value for each call.
TEST(ExeFilename, IsTheProgramStartedAndNamesTheApplication) {
    const fs::path& exe = exe_filename();
    EXPECT_EQ(&exe, &exe_filename());
#ifdef _WIN32
    EXPECT_EQ(exe.filename(), "Core_App_tests.exe");
#else
    EXPECT_EQ(exe.filename(), "Core_App_tests");
#endif
    EXPECT_EQ(default_app_name(), "Core_App_tests");
    EXPECT_EQ(&default_app_name(), &default_app_name());
}

// Files beside the program are found also when it was started through
// PATH, where argument zero has no directory part.
TEST(ExeDirectory, IsTheDirectoryOfTheProgramFile) {
    EXPECT_EQ(exe_directory("/opt/notes/bin/notes"), fs::path("/opt/notes/bin"));
    EXPECT_EQ(exe_directory(fs::path("bin") / "notes"), fs::path("bin"));
    // A bare name has no parent to take, so the directory has to be looked up. equivalent()
    // compares the files on disk and not the spelling, so a link to the same directory passes.
    const fs::path found = exe_directory("Core_App_tests");
    EXPECT_TRUE(found.is_absolute()) << found;
    EXPECT_TRUE(fs::equivalent(found / exe_filename().filename(), exe_filename())) << found;
}

// Nothing is created under the temporary directory here: the search order is computed from the
// environment alone and lists places whether or not they exist.
TEST(DefaultConfigFileSearchOrder, LabelsAndPlacesInOrder) {
    test_support::TempDir tmp;
    test_support::ScopedEnv env;
#ifdef _WIN32
    env.set("USERPROFILE", (tmp.path() / "home").string().c_str());
    env.set("LOCALAPPDATA", (tmp.path() / "xdg").string().c_str());
    env.set("PROGRAMDATA", (tmp.path() / "site").string().c_str());
    // Under the author, which is the name when none is given.
    const fs::path site_dir = tmp.path() / "site" / "veruvizaver" / "veruvizaver";
    const fs::path user_dir = tmp.path() / "xdg" / "veruvizaver" / "veruvizaver";
#else
    env.set("HOME", (tmp.path() / "home").string().c_str());
    env.set("XDG_CONFIG_HOME", (tmp.path() / "xdg").string().c_str());
    // Two directories in the list, but the expected order has a single site entry, made from the
    // first of them.
    env.set("XDG_CONFIG_DIRS", (tmp.path() / "site").string().append(":/etc/xdg").c_str());
    const fs::path site_dir = tmp.path() / "site" / "veruvizaver";
    const fs::path user_dir = tmp.path() / "xdg" / "veruvizaver";
#endif

    const ConfigSearchOrder order =
        default_config_file_search_order("veruvizaver-logging.yaml", "veruvizaver");
    // The order runs from weakest to strongest: files are found in this order and later ones win
    // on merging, so the working directory overrides the site. The leading dot sits on the
    // directory in the second entry and on the file name in the third.
    const std::vector<std::pair<std::string, ConfigFileLocation>> expected = {
        {"site config directory", {site_dir, "veruvizaver-logging.yaml"}},
        {"hidden subdirectory of home directory",
         {tmp.path() / "home" / ".veruvizaver", "veruvizaver-logging.yaml"}},
        {"home directory", {tmp.path() / "home", ".veruvizaver-logging.yaml"}},
        {"user config directory", {user_dir, "veruvizaver-logging.yaml"}},
        {"application executable directory",
         {exe_filename().parent_path(), "veruvizaver-logging.yaml"}},
        {"current working directory", {fs::current_path(), "veruvizaver-logging.yaml"}},
    };
    // Must be an ASSERT, since the loop indexes both lists by the same number.
    ASSERT_EQ(order.size(), expected.size());
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(order[i].first, expected[i].first);
        EXPECT_EQ(order[i].second.directory, expected[i].second.directory);
        EXPECT_EQ(order[i].second.file_name, expected[i].second.file_name);
    }

    // Without a name, the program's own.
    const ConfigSearchOrder defaulted = default_config_file_search_order("x.yaml");
    // Entry 1 is the hidden subdirectory of the home directory, where the application name shows
    // up with a dot before it.
    EXPECT_EQ(defaulted[1].second.directory, tmp.path() / "home" / ".Core_App_tests");
}

TEST(FindConfigFiles, ReturnsTheExistingFilesInSearchOrderAndLogsEachCheck) {
    test_support::TempDir tmp;
    // The files are written in the opposite order to the search, so the result can only get its
    // order from the search list.
    const fs::path late = tmp.write("b/app.yaml", "a: 1\n");
    const fs::path early = tmp.write("a/.app.yaml", "a: 2\n");
    fs::create_directories(tmp.path() / "c" / "app.yaml");  // a directory is no file
    const ConfigSearchOrder order = {
        {"first", {tmp.path() / "a", ".app.yaml"}},
        {"missing", {tmp.path() / "none", "app.yaml"}},
        {"directory", {tmp.path() / "c", "app.yaml"}},
        {"last", {tmp.path() / "b", "app.yaml"}},
    };
    CapturedLog log("Core.App.config");
    EXPECT_EQ(find_config_files(order), (std::vector<fs::path>{early, late}));
    // Paths as the system writes them.
    const auto in = [&](const char* name) { return (tmp.path() / name).make_preferred().string(); };
    // Each location gives two messages, the check and then its outcome. The directory named
    // app.yaml is reported as not found, just like a missing file.
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "Checking first (" + in("a") + ") for file .app.yaml",
                                  "Found file " + in("a/.app.yaml"),
                                  "Checking missing (" + in("none") + ") for file app.yaml",
                                  in("none/app.yaml") + " not found",
                                  "Checking directory (" + in("c") + ") for file app.yaml",
                                  in("c/app.yaml") + " not found",
                                  "Checking last (" + in("b") + ") for file app.yaml",
                                  "Found file " + in("b/app.yaml"),
                              }));
    // Four locations with two messages each make eight records.
    EXPECT_EQ(log.levels(), std::vector<std::string>(8, "DEBUG"));
}

TEST(SetConfigSource, OneSourceATableOrNone) {
    // Has three scalar paths: a, b[0] and b[1].c. The containers b and b[1] get no entries of
    // their own.
    const Value data = Mapping{{"a", 1}, {"b", Sequence{2, Mapping{{"c", 3}}}}};
    const Value by_default = set_config_source(data, BY_DEFAULT);
    // A configuration equals the plain mapping with the same values, so this comparison says
    // nothing about sources; the table is checked separately.
    EXPECT_EQ(by_default, data);
    EXPECT_EQ(paths_of(by_default), (std::vector<CfgPath>{{"a"}, {"b", 0}, {"b", 1, "c"}}));
    EXPECT_EQ(*config_source(by_default)->lookup({"b", 1, "c"}), BY_DEFAULT);
    // A null source still makes an entry. The lookup finds it and it holds a null pointer, which
    // differs from the path being absent.
    EXPECT_EQ(*config_source(set_config_source(data, nullptr))->lookup({"a"}), nullptr);

    // An empty mapping gets an empty table, which is not the same as having no table: the latter
    // makes slicing and merging throw MissingConfigSourceError.
    const Value empty = set_config_source(Mapping(), nullptr);
    EXPECT_TRUE(is_config_dict(empty));
    EXPECT_TRUE(empty.as_mapping().empty());
    EXPECT_TRUE(config_source(empty)->empty());

    // From a table, only the scalar paths' entries are taken.
    const CfgSrcDict table = {{{"b", 1, "c"}, src("c")},
                              {{"a"}, src("a")},
                              {{"b", 0}, src("b0")},
                              {{"b"}, src("container")}};
    // The given table starts with b[1].c, yet the result follows the order of the data. The entry
    // for the container b is dropped without an error.
    const Value from_table = set_config_source(data, table);
    EXPECT_EQ(paths_of(from_table), (std::vector<CfgPath>{{"a"}, {"b", 0}, {"b", 1, "c"}}));
    EXPECT_EQ(to_string(**config_source(from_table)->lookup({"b", 0})), "b0");
    EXPECT_THAT(
        [&] {
            // Both b[0] and b[1].c lack a source here. The error names the first of them in data
            // order, with the path written as a tuple.
            set_config_source(data, CfgSrcDict{{{"a"}, BY_DEFAULT}});
        },
        ThrowsMessage<KeyError>(StrEq("('b', 0)")));
    // A fractional number is neither a key nor an index, so the path itself is refused with an
    // AssertionError and not a KeyError.
    const CfgSrcDict bad = {{{"a", 1.5}, BY_DEFAULT}};
    EXPECT_THROW(set_config_source(data, bad), AssertionError);

    EXPECT_THAT([] { set_config_source(Sequence{1}, BY_DEFAULT); },
                ThrowsMessage<TypeError>(StrEq("a configuration must be a mapping, not list")));
    EXPECT_THROW(set_config_source(Value("text"), BY_DEFAULT), TypeError);
}

TEST(ConfigSlice, FollowsKeysAndTellsTheFirstMissingOne) {
    // Holds both a nested logging mapping and a single key spelled "logging.handlers", so that a
    // path of two items can be told from a key containing a dot.
    const Value cfg = set_config_source(
        Mapping{{"logging", Mapping{{"level", "INFO"}, {"list", Sequence{Mapping{{"x", 1}}}}}},
                {"logging.handlers", Mapping{{"h", 1}}},
                {"other", 2}},
        BY_DEFAULT);

    const Value level = config_slice(cfg, CfgPath{"logging", "level"});
    // The slice keeps the nesting from the root down instead of returning the bare value, and its
    // table is cut down to the paths that remain.
    EXPECT_EQ(repr(level), "{'logging': {'level': 'INFO'}}");
    EXPECT_EQ(paths_of(level), (std::vector<CfgPath>{{"logging", "level"}}));
    EXPECT_EQ(repr(config_slice(cfg, CfgPath{"logging", "list", 0, "x"})),
              "{'logging': {'list': [{'x': 1}]}}");
    EXPECT_EQ(repr(config_slice(cfg, Value(Sequence{"other"}))), "{'other': 2}");

    struct Case {
        CfgPath path;
        const char* message;
    };
    // The message stops at the first item that cannot be followed: 'nothing' for a path of three
    // items. Descending into the text 'INFO' counts as missing, and so does index 1 of a list of
    // one. The path logging, handlers fails although the dotted key exists.
    const Case cases[] = {
        {{"logging", "handlers"}, "Missing 'logging.handlers' in configuration"},
        {{"nothing", "at", "all"}, "Missing 'nothing' in configuration"},
        {{"logging", "level", "deeper"}, "Missing 'logging.level.deeper' in configuration"},
        {{"logging", "list", 1}, "Missing 'logging.list[1]' in configuration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_THAT([&] { config_slice(cfg, c.path); }, ThrowsMessage<KeyError>(StrEq(c.message)));
    }

    // ConfigDict alone attaches no source table to plain data; set_config_source does.
    Value unsourced = ConfigDict(Mapping{{"a", 1}});
    EXPECT_THROW(config_slice(unsourced, CfgPath{"a"}), MissingConfigSourceError);
}

TEST(ConfigSlice, ADottedTextIsOneKeyAndWarns) {
    // Both readings of "logging.handlers" would find something, 0 when split and {'h': 1} as one
    // key, so the result shows which one was taken.
    const Value cfg = set_config_source(
        Mapping{{"logging", Mapping{{"handlers", 0}}}, {"logging.handlers", Mapping{{"h", 1}}}},
        BY_DEFAULT);
    std::vector<std::string> warnings;
    // The callback refers to the local vector, so the previous one must be put back before the
    // test ends, or a later warning would write to a dead object.
    const ShowWarning previous =
        set_show_warning([&](const Warning& w) { warnings.push_back(w.message); });
    const std::string text =
        "'.' in configuration path item. Use tuple as 'path' argument to suppress this warning.";
    {
        CapturedLog log("Core.App.config");
        EXPECT_EQ(repr(config_slice(cfg, Value("logging.handlers"))),
                  "{'logging.handlers': {'h': 1}}");
        EXPECT_EQ(log.messages(), std::vector<std::string>{text});
        EXPECT_EQ(log.levels(), std::vector<std::string>{"WARNING"});
        // A text without a dot gives no warning, so the count of messages stays at one.
        EXPECT_EQ(repr(config_slice(cfg, Value("logging"))), "{'logging': {'handlers': 0}}");
        EXPECT_EQ(log.messages().size(), 1u);
    }
    set_show_warning(previous);
    // The warning reaches both channels, the logger and the warning callback, once each.
    EXPECT_EQ(warnings, std::vector<std::string>{text});
}

TEST(MergeConfigs, LaterValuesWinAndTheInputsStayAsTheyWere) {
    // Key a has the same value on both sides, m overlaps in part, and the left list is longer than
    // the right one. Each covers a separate merge rule below.
    const Value lhs = set_config_source(
        Mapping{{"a", 1}, {"m", Mapping{{"x", 1}, {"y", 2}}}, {"l", Sequence{1, 2}}}, src("left"));
    const Value rhs = set_config_source(
        Mapping{{"m", Mapping{{"y", 3}}}, {"l", Sequence{9}}, {"n", 4}, {"a", 1}}, src("right"));
    const std::string lhs_before = repr(lhs);
    const size_t lhs_entries = config_source(lhs)->size();

    // The flag matters where both sides hold an equal value: a is 1 in both, and its source is
    // "left" when the flag is set and "right" when it is not.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        const Value merged = merge_configs(lhs, rhs, keep);
        // Mappings merge key by key, but a sequence is replaced as a whole: [1, 2] with [9] gives
        // [9], not [9, 2]. Keys known to the left keep their places and the new n goes last.
        EXPECT_EQ(repr(merged), "{'a': 1, 'm': {'x': 1, 'y': 3}, 'l': [9], 'n': 4}");
        // The merged configuration needs a table of its own, since writing to a shared one would
        // change the left input.
        EXPECT_NE(config_source(merged), config_source(lhs));
        const auto source_of = [&](const CfgPath& path) {
            return to_string(**config_source(merged)->lookup(path));
        };
        EXPECT_EQ(source_of({"a"}), keep ? "left" : "right");
        EXPECT_EQ(source_of({"m", "x"}), "left");
        EXPECT_EQ(source_of({"m", "y"}), "right");
        EXPECT_EQ(source_of({"l", 0}), "right");
        // The entry of the second list item must go with its value, or the table would name a path
        // that no longer exists.
        EXPECT_FALSE(config_source(merged)->contains({"l", 1}));
        EXPECT_NO_THROW(ensure_full_config_source(merged));
    }
    EXPECT_EQ(repr(lhs), lhs_before);
    EXPECT_EQ(config_source(lhs)->size(), lhs_entries);

    // Two kinds of unsuitable input: a plain mapping is the wrong type, while a ConfigDict without
    // a table is the right type with its sources missing.
    EXPECT_THROW(merge_configs(Mapping{{"a", 1}}, rhs), TypeError);
    EXPECT_THROW(merge_configs(lhs, ConfigDict(Mapping{{"a", 1}})), MissingConfigSourceError);
}

TEST(UpdateConfig, ChangesTheLeftSideEvenWhenBothAreOne) {
    Value cfg = set_config_source(Mapping{{"a", 1}, {"l", Sequence{1, 2}}}, BY_DEFAULT);
    Value more = set_config_source(Mapping{{"l", Sequence{3}}, {"b", 2}}, src("more"));
    // Works in place, unlike merge_configs, so cfg itself has the new values and entries
    // afterwards.
    update_config(cfg, more);
    EXPECT_EQ(repr(cfg), "{'a': 1, 'l': [3], 'b': 2}");
    EXPECT_EQ(paths_of(cfg), (std::vector<CfgPath>{{"a"}, {"l", 0}, {"b"}}));

    // Merging a configuration into itself, or into one sharing its table,
    // leaves it as it was.
    const std::string before = repr(cfg);
    // The hard case is that entries of the old list are removed from the very table the new ones
    // are read from. The source of l[0] has to survive that removal.
    update_config(cfg, cfg);
    Value sharing = ConfigDict(cfg);
    update_config(cfg, sharing);
    EXPECT_EQ(repr(cfg), before);
    // The replaced sequence's item comes back at the end of the table.
    EXPECT_EQ(paths_of(cfg), (std::vector<CfgPath>{{"a"}, {"b"}, {"l", 0}}));

    // A table may not hold paths without a value. The extra entry zzz matches nothing in the
    // mapping, so the update is refused.
    config_source(more)->set({"zzz"}, BY_DEFAULT);
    EXPECT_THROW(update_config(cfg, more), RedundantConfigSourceError);
}

TEST(ShowingConfigs, HiddenValuesKeepTheirSources) {
    const Value cfg = set_config_source(
        Mapping{{"user", "me"}, {"password", ConfidentialStr("s3cret")}}, BY_DEFAULT);
    const Value hidden = hide_confidential_values(cfg);
    EXPECT_EQ(repr(hidden), "{'user': 'me', 'password': '********'}");
    // Both share one table object, not equal copies, so a change to the entries of one shows in
    // the other. That works because hiding replaces values and leaves the paths alone.
    EXPECT_EQ(config_source(hidden), config_source(cfg));
    // The original still holds the real text, and a confidential text compares equal to a plain
    // one.
    EXPECT_EQ(cfg.as_mapping().at("password"), Value("s3cret"));

    const Value commented = add_source_comments(hidden);
    // ASSERT here and on the next line, because the comment pointer is dereferenced right after
    // them.
    ASSERT_TRUE(Yaml::is_commented(commented.as_mapping()));
    ASSERT_NE(Yaml::eol_comment(commented.as_mapping(), "password"), nullptr);
    EXPECT_EQ(*Yaml::eol_comment(commented.as_mapping(), "password"), " # by default");

    // Plain data has no sources to show.
    const Value plain = add_source_comments(Mapping{{"a", 1}});
    EXPECT_TRUE(Yaml::is_commented(plain.as_mapping()));
    EXPECT_EQ(Yaml::eol_comment(plain.as_mapping(), "a"), nullptr);
    // Hiding needs no source table and accepts a plain mapping too.
    EXPECT_EQ(repr(hide_confidential_values(Mapping{{"p", ConfidentialStr("x")}})),
              "{'p': '********'}");
}

TEST(ResolveConfigValues, SubstitutesSelectedTextsAndKeepsTheTable) {
    const Value cfg = set_config_source(
        Mapping{{"handlers", Mapping{{"file", Mapping{{"filename", "${CLI_LOG_FILENAME}"},
                                                      {"format", "$x"}}}}}},
        BY_DEFAULT);
    // Chooses by the last item of the path alone, so '$x' under format stays as written although
    // it looks like a variable.
    const auto filenames = [](const CfgPath& path, const Value&) {
        return path.back() == Value("filename");
    };
    const Value resolved =
        resolve_config_values(cfg, Mapping{{"CLI_LOG_FILENAME", "/tmp/v.log"}}, filenames);
    EXPECT_EQ(repr(resolved), "{'handlers': {'file': {'filename': '/tmp/v.log', 'format': '$x'}}}");
    // Substitution changes texts but no paths, so the table can be shared with the input.
    EXPECT_EQ(config_source(resolved), config_source(cfg));
    // A selected text that refers to an unknown variable is an error naming the variable; it is
    // neither left in place nor made empty.
    EXPECT_THAT([&] { resolve_config_values(cfg, Mapping{}, filenames); },
                ThrowsMessage<KeyError>(StrEq("'CLI_LOG_FILENAME'")));
}

// The sources of a configuration by path text, as representations.
std::vector<std::string> sources_of(const Value& cfg) {
    std::vector<std::string> sources;
    for (const auto& [path, source] : *config_source(cfg)) {
        // A null source is written as "None", so an entry without a source stays visible in the
        // comparison.
        sources.push_back(format_path(path) + " " + (source ? repr(*source) : "None"));
    }
    return sources;
}

// The messages of a failure and its causes, outermost first.
std::vector<std::string> chain_of(const std::exception_ptr& error) {
    std::vector<std::string> messages;
    for (const auto& e : get_nested_exceptions_by_cause(error)) messages.push_back(error_text(e));
    return messages;
}

// Lines and columns count from one, and the location is that of the value, not of its key. In the
// fourth line the quote of 'v w' is the tenth character, hence :4:10. Columns count characters,
// not bytes: the tilde in the last line is at 7, although three of the letters before it take two
// bytes each in UTF-8. The null value gets an entry like the other scalars.
TEST(ParseConfigYaml, EveryValueIsLocatedWhereItStarts) {
    const Value cfg = parse_config_yaml(
        "a: 1\n"
        "b:\n"
        "  - x\n"
        "  - k:   'v w'\n"
        "    l: [1, {m: 2}]\n"
        "żółw: ~\n",
        "cfg.yaml");
    EXPECT_EQ(
        cfg, Value(Mapping{
                 {"a", 1},
                 {"b", Sequence{"x", Mapping{{"k", "v w"}, {"l", Sequence{1, Mapping{{"m", 2}}}}}}},
                 {"żółw", nullptr}}));
    EXPECT_EQ(sources_of(cfg),
              (std::vector<std::string>{
                  "a FileConfigSource(path='cfg.yaml', location=':1:4')",
                  "b[0] FileConfigSource(path='cfg.yaml', location=':3:5')",
                  "b[1].k FileConfigSource(path='cfg.yaml', location=':4:10')",
                  "b[1].l[0] FileConfigSource(path='cfg.yaml', location=':5:9')",
                  "b[1].l[1].m FileConfigSource(path='cfg.yaml', location=':5:16')",
                  "żółw FileConfigSource(path='cfg.yaml', location=':6:7')",
              }));
    EXPECT_NO_THROW(ensure_full_config_source(cfg));
}

TEST(ParseConfigYaml, EmptyDocumentsAndDocumentsThatAreNoMapping) {
    // No content at all, a comment alone and blank lines alike give an empty configuration with an
    // empty table, not a null value or an error.
    for (const char* text : {"", "# just a comment\n", "\n\n"}) {
        SCOPED_TRACE(text);
        const Value cfg = parse_config_yaml(text, "cfg.yaml");
        EXPECT_TRUE(is_config_dict(cfg));
        EXPECT_TRUE(cfg.as_mapping().empty());
        EXPECT_TRUE(config_source(cfg)->empty());
    }
    // Not a user error: the document cannot be a configuration at all.
    EXPECT_THAT(
        [] { parse_config_yaml("- a\n- b\n", "cfg.yaml"); },
        ThrowsMessage<TypeError>(StrEq("a configuration must be a mapping, not CommentedSeq")));
    EXPECT_THROW(parse_config_yaml("just text\n", "cfg.yaml"), TypeError);
    try {
        parse_config_yaml("a: [1\n", "cfg.yaml");
        ADD_FAILURE() << "no failure";
    } catch (const UserError& e) {
        // The outer message names just the step that failed. Where in the text it failed is told
        // by the cause beneath it.
        EXPECT_STREQ(e.what(), "while parsing YAML");
    }
}

TEST(ReadConfigFile, ReadsTheDecodedTextAndTellsWhichFileFailed) {
    test_support::TempDir tmp;
    // The literal is split after the byte order mark because the letter a is a hexadecimal digit:
    // joined, it would be read as part of the last escape. The mark and the CRLF line ends must
    // not disturb keys, values or positions, so b is still found at :2:4.
    const fs::path file = tmp.write("app.yaml",
                                    "\xef\xbb\xbf"
                                    "a: 1\r\nb: 'x'\r\n");
    const Value cfg = read_config_file(file);
    EXPECT_EQ(cfg, Value(Mapping{{"a", 1}, {"b", "x"}}));
    // The path goes through repr here as well, so quoting and escaping agree with the
    // representation of the source on each platform.
    EXPECT_EQ(repr(**config_source(cfg)->lookup({"b"})),
              "FileConfigSource(path=" + Core::repr(file.string()) + ", location=':2:4')");

    const fs::path missing = tmp.path() / "none.yaml";
    try {
        read_config_file(missing);
        ADD_FAILURE() << "no failure";
    } catch (const UserError& e) {
        const auto chain = chain_of(std::current_exception());
        // Two links: the message naming the file and the reason beneath it, whose text is not
        // compared.
        ASSERT_EQ(chain.size(), 2u);
        EXPECT_EQ(chain[0], "while reading configuration file " + missing.string());
    }
}

TEST(GetConfig, LaterFilesWinAndKeysOnlyInEarlierOnesKeepTheirSources) {
    test_support::TempDir tmp;
    const fs::path early = tmp.write("site/app.yaml", "a: 1\nonly_early: 2\nm: {x: 1}\n");
    const fs::path late = tmp.write("cwd/app.yaml", "# later\na: 3\nm: {y: 2}\n");
    const ConfigSearchOrder order = {
        {"site", {tmp.path() / "site", "app.yaml"}},
        {"home", {tmp.path() / "home", "app.yaml"}},
        {"cwd", {tmp.path() / "cwd", "app.yaml"}},
    };
    CapturedLog log("Core.App.config");
    const Value cfg = get_config(order);
    // Files are merged in search order, and the home entry without a file is passed over. Key a
    // takes the later value but keeps its first place.
    EXPECT_EQ(repr(cfg), "{'a': 3, 'only_early': 2, 'm': {'x': 1, 'y': 2}}");
    const auto located = [](const fs::path& file, const char* location) {
        return "FileConfigSource(path=" + Core::repr(file.string()) + ", location='" + location +
               "')";
    };
    EXPECT_EQ(sources_of(cfg), (std::vector<std::string>{
                                   "a " + located(late, ":2:4"),
                                   "only_early " + located(early, ":2:13"),
                                   "m.x " + located(early, ":3:8"),
                                   "m.y " + located(late, ":3:8"),
                               }));
    const auto messages = log.messages();
    // Looks for the message among the others, since the same logger also records the search for
    // the files.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Reading config from " + early.string()),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Reading config from " + late.string()),
              messages.end());

    // Finding no file at all is not a failure and gives an empty configuration that still has its
    // table.
    const Value none = get_config({{"nowhere", {tmp.path() / "none", "app.yaml"}}});
    EXPECT_TRUE(is_config_dict(none));
    EXPECT_TRUE(none.as_mapping().empty());
}

TEST(GetConfig, ABrokenFileFailsNamingTheFile) {
    test_support::TempDir tmp;
    const fs::path broken = tmp.write("app.yaml", "a: [1\n");
    try {
        get_config({{"here", {tmp.path(), "app.yaml"}}});
        ADD_FAILURE() << "no failure";
    } catch (const UserError&) {
        const auto chain = chain_of(std::current_exception());
        // The file's own reading scope covers only reading its text.
        ASSERT_EQ(chain.size(), 3u);
        EXPECT_EQ(chain[0], "while reading configuration file " + broken.string());
        EXPECT_EQ(chain[1], "while parsing YAML");
        // rfind with position 0 can match only at the very start, so this tests that the innermost
        // message begins with "line ".
        EXPECT_EQ(chain[2].rfind("line ", 0), 0u) << chain[2];
    }
}

TEST(FormatConfig, EveryScalarLineEndsWithItsSource) {
    const Value cfg =
        set_config_source(Mapping{{"a", 1},
                                  {"s", "x"},
                                  {"pw", ConfidentialStr("s3cret")},
                                  {"m", Mapping{{"k", Sequence{1, "z"}}, {"e", Mapping{}}}}},
                          BY_DEFAULT);
    // Confidential values are masked without a call to hide_confidential_values. The empty mapping
    // holds no scalar, so its line has no source, and the text ends without a line break.
    EXPECT_EQ(format_config(cfg),
              "a: 1 # by default\n"
              "s: 'x' # by default\n"
              "pw: '********' # by default\n"
              "m:\n"
              "    k:\n"
              "        - 1 # by default\n"
              "        - 'z' # by default\n"
              "    e: {}");
    // With quote_values off, x and z lose their quotes, but the mask keeps its own.
    EXPECT_EQ(format_config(cfg, {.indent = 2, .quote_keys = true, .quote_values = false}),
              "'a': 1 # by default\n"
              "'s': x # by default\n"
              "'pw': '********' # by default\n"
              "'m':\n"
              "  'k':\n"
              "    - 1 # by default\n"
              "    - z # by default\n"
              "  'e': {}");

    const Value from_file = parse_config_yaml("a: 1\n", "C:\\cfg\\a.yaml");
    // A file source reads as the path followed directly by the location, with backslashes left as
    // they are and not doubled.
    EXPECT_EQ(format_config(from_file), "a: 1 # from C:\\cfg\\a.yaml:1:4");
}

TEST(LogConfig, HandsTheColouredIndentedTextToTheLogFunction) {
    const Value cfg = set_config_source(Mapping{{"a", 1}, {"m", Mapping{{"b", "x"}}}}, BY_DEFAULT);
    std::vector<std::pair<std::string, std::string>> calls;
    // The format and the configuration text arrive as separate arguments, so filling in %s is left
    // to the log function.
    log_config(
        [&](std::string_view fmt, const std::string& text) { calls.emplace_back(fmt, text); },
        "Configuration:\n%s", cfg);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "Configuration:\n%s");
    // Stripping must change the text, which proves that it contained colour codes. The layout is
    // then checked on the stripped text, shifted four spaces to the right as a whole.
    EXPECT_NE(calls[0].second, TextTools::strip_ansi(calls[0].second));
    EXPECT_EQ(TextTools::strip_ansi(calls[0].second),
              "    a: 1 # by default\n"
              "    m:\n"
              "        b: 'x' # by default");
}

TEST(FormatConfigFile, ExistingFilesInWhiteMissingOnesInGray) {
    test_support::TempDir tmp;
    const fs::path file = tmp.write("app.yaml", "");
    // An empty file counts as existing, because its content plays no part.
    EXPECT_EQ(format_config_file(file), "    \x1b[37;1m" + file.string() + "\x1b[0m");
    const fs::path missing = tmp.path() / "none.yaml";
    EXPECT_EQ(format_config_file(missing),
              "    \x1b[30;1m" + missing.string() + "\x1b[0m \x1b[37mnot found\x1b[0m");
    // A directory exists on disk but is shown as not found, in line with the search, which accepts
    // files alone.
    EXPECT_EQ(format_config_file(tmp.path()),
              "    \x1b[30;1m" + tmp.path().string() + "\x1b[0m \x1b[37mnot found\x1b[0m");
}

}  // namespace
}  // namespace Core::App
