/*
 * Tests the processors that `process_dict` drives over a configuration tree. A `ConfigDict`
 * carries a side table from the path of each scalar to the source it came from, and most tests
 * build such a tree, walk it with one processor, then compare both the data and the table. They
 * cover placeholder substitution, setting, checking and removing sources, slicing, merging, and
 * writing sources out as YAML comments. Log output is checked through one named logger that is
 * shared by the whole process, so captures must restore it.
 */
#include "Core/App/config_processors.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/App/confidential_data.hpp"
#include "Core/Logging/capture_handler.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/Yaml/commented.hpp"
#include "Core/error.hpp"
#include "Core/process_dict.hpp"
#include "support/print_value.hpp"

namespace Core::App {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Sources are held by shared pointer, and the tests compare those pointers, so they ask for this
// very object and not for an equal text.
const ConfigSourcePtr BY_DEFAULT = std::make_shared<TextConfigSource>("by default");

ConfigSourcePtr src(const std::string& text) { return std::make_shared<TextConfigSource>(text); }

// Keeps the table's own order, which the merging tests rely on to see which entries were dropped
// and added anew.
std::vector<CfgPath> paths_of(const CfgSrcDict& table) {
    std::vector<CfgPath> paths;
    for (const auto& entry : table) paths.push_back(entry.first);
    return paths;
}

// A table that answers one source for every path.
class OneSource : public CfgSrcLookup {
  public:
    explicit OneSource(ConfigSourcePtr source) : source_(std::move(source)) {}
    // The optional is filled even when `source_` is null: a null source is still an entry, whereas
    // an empty optional would mean that the path has none.
    std::optional<ConfigSourcePtr> lookup(const CfgPath&) const override { return source_; }

  private:
    ConfigSourcePtr source_;
};

// A configuration of `data` whose every scalar has the source `source`.
Value with_sources(const Value& data, ConfigSourcePtr source) {
    // A named local, so the table outlives the processor that is built on it and the walk that
    // asks it.
    OneSource one(std::move(source));
    SetConfigSource set(one);
    return process_dict(set, data);
}

// The records of "Core.App.config_processors" while the capture lives.
class CapturedLog {
  public:
    // The members are initialised in the order of their declaration, so the logger must be bound
    // before its level and propagation can be saved. Both are read before the body changes them.
    explicit CapturedLog(int level = Logging::DEBUG)
        : logger_(Logging::get_logger("Core.App.config_processors")),
          saved_level_(logger_.level()),
          saved_propagate_(logger_.propagate.load()),
          handler_(std::make_shared<Logging::testing::CaptureHandler>()) {
        logger_.setLevel(level);
        // Keeps the captured records from also going to the handlers of parent loggers.
        logger_.propagate = false;
        logger_.addHandler(handler_);
    }
    // Undoes the constructor, also when a failed assertion leaves the test early. Captures may
    // nest: the inner one is destroyed first and gives back the settings of the outer one.
    ~CapturedLog() {
        logger_.removeHandler(handler_);
        logger_.setLevel(saved_level_);
        logger_.propagate = saved_propagate_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> messages;
        for (const auto& record : handler_->records) messages.push_back(record.message);
        return messages;
    }

  private:
    Logging::Logger& logger_;
    int saved_level_;
    bool saved_propagate_;
    std::shared_ptr<Logging::testing::CaptureHandler> handler_;
};

TEST(FormatPath, JoinsKeysWithDotsAndPutsOtherItemsInBrackets) {
    struct Case {
        CfgPath path;
        const char* text;
    };
    // Items that are not texts are written as Python would show them, such as `None` and `True`.
    // Dots inside a key are not escaped, so `{"a.b", 1}` prints like `{"a", "b", 1}`: the result
    // is for people and cannot be turned back into a path.
    const Case cases[] = {
        {{}, ""},
        {{"handlers", "console", "formatter"}, "handlers.console.formatter"},
        {{"handlers", "console", "filters", 0}, "handlers.console.filters[0]"},
        {{2, "name"}, "[2].name"},
        {{"a", 0, "b"}, "a[0].b"},
        {{0, "b"}, "[0].b"},
        {{"a", nullptr, true}, "a[None][True]"},
        {{"a.b", 1, 2}, "a.b[1][2]"},
        // Only the first item goes without a dot, even when it is empty.
        {{"", "a"}, ".a"},
        {{"", ""}, "."},
        {{"a", "", "b"}, "a..b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_path(c.path), c.text);
    }
}

TEST(NodeType, KindsOfValuesAndOfAMissingValue) {
    // The numbers themselves are pinned here, not just the names, so reordering the enumerators
    // fails.
    EXPECT_EQ(static_cast<int>(node_type(Value(Mapping{}))), 1);
    EXPECT_EQ(static_cast<int>(node_type(ConfigDict())), 1);
    EXPECT_EQ(static_cast<int>(node_type(Value(Sequence{}))), 2);
    EXPECT_EQ(static_cast<int>(node_type(Value("text"))), 3);
    // An empty `Value` is a scalar that is present; only a null pointer stands for a missing
    // value.
    EXPECT_EQ(static_cast<int>(node_type(Value())), 3);
    const Value number = 1;
    EXPECT_EQ(node_type(&number), NodeType::Scalar);
    // The cast picks the pointer overload, as a bare `nullptr` also converts to a `Value`.
    EXPECT_EQ(node_type(static_cast<const Value*>(nullptr)), std::nullopt);
}

TEST(ConfigSourceErrors, MessagesForOneAndSeveralEntries) {
    const CfgPath first = {"a", "b"};
    const std::vector<CfgPath> one = {first};
    const std::vector<CfgPath> three = {first, {"c"}, {"d", 0}};

    // One entry is named in full. Several are counted and only the first is named, so three
    // entries read as `'a.b' and 2 more`.
    EXPECT_STREQ(MissingConfigSourceError(one).what(),
                 "Missing source info entry ('a.b') in configuration source dictionary");
    EXPECT_STREQ(MissingConfigSourceError(three).what(),
                 "3 missing source info entries ('a.b' and 2 more) in configuration source "
                 "dictionary");
    EXPECT_STREQ(RedundantConfigSourceError(one).what(),
                 "Found redundant source info entry ('a.b') in configuration source dictionary");
    EXPECT_STREQ(RedundantConfigSourceError(three).what(),
                 "Found 3 redundant source info entries ('a.b' and 2 more) in configuration "
                 "source dictionary");
    EXPECT_EQ(RedundantConfigSourceError(three).entries(), three);
    // Both are value errors about the table.
    const BadConfigSourceError& bad = MissingConfigSourceError(one);
    // Binding the temporary to a const reference keeps it alive until the end of the test, so its
    // entries can still be read.
    EXPECT_EQ(bad.entries(), one);
    EXPECT_NE(dynamic_cast<const ValueError*>(&bad), nullptr);
}

// --- Substitution ----------------------------------------------------------

const Mapping SUBSTITUTIONS = {
    {"HOME", "C:\\Users\\u"}, {"USER_1", "me"}, {"N", 5}, {"NONE", nullptr}};

// The text is the root of the walk and the predicate accepts it, so the result is the substituted
// text itself.
Value substitute(const std::string& text) {
    TextValueProcessor processor(SUBSTITUTIONS, [](const CfgPath&, const Value&) { return true; });
    return process_dict(processor, Value(text));
}

TEST(TextValueProcessor, ReplacesEachPlaceholderForm) {
    struct Case {
        const char* text;
        const char* result;
    };
    // The text is read from left to right and `$$` is taken as a pair: in `$$$HOME` the first two
    // give a plain dollar and the third starts the placeholder. Braces are needed where the next
    // character could belong to the name, as in `${USER_1}_x`, while the dash in `$USER_1-x` ends
    // the name by itself. A number such as `N` is put in as its text.
    const Case cases[] = {
        {"$HOME\\x", "C:\\Users\\u\\x"},
        {"${HOME}x", "C:\\Users\\ux"},
        {"$$HOME", "$HOME"},
        {"a$$", "a$"},
        {"$$$HOME", "$C:\\Users\\u"},
        {"$HOME$HOME", "C:\\Users\\uC:\\Users\\u"},
        {"${USER_1}_x", "me_x"},
        {"$USER_1-x", "me-x"},
        {"n=$N.", "n=5."},
        {"no placeholder", "no placeholder"},
        {"", ""},
        {"żółw $USER_1\nłoś", "żółw me\nłoś"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(substitute(c.text), Value(c.result));
    }
}

TEST(TextValueProcessor, InvalidPlaceholdersFailWithTheirLineAndColumn) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Line and column start at 1 and point at the dollar sign, not at the character that spoils
    // the placeholder: `x${HOME x}` gives column 2. Columns count characters and not UTF-8 bytes,
    // so the dollar after `łó ` is at column 4 although more bytes precede it.
    const Case cases[] = {
        {"$1", "line 1, col 1"},         {"ab$", "line 1, col 3"},
        {"$", "line 1, col 1"},          {"${HOME", "line 1, col 1"},
        {"x${HOME x}", "line 1, col 2"}, {"x${1}", "line 1, col 2"},
        {"${}", "line 1, col 1"},        {"$ x", "line 1, col 1"},
        {"$-x", "line 1, col 1"},        {"a\nbc $-", "line 2, col 4"},
        {"${HOME}\n$", "line 2, col 1"}, {"ab\n$", "line 2, col 1"},
        {"żó\n\nłó $", "line 3, col 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { substitute(c.text); },
                    ThrowsMessage<ValueError>(
                        StrEq(std::string("Invalid placeholder in string: ") + c.message)));
    }
}

TEST(TextValueProcessor, UnknownNamesFailNamingTheName) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Names are case-sensitive and read as far as they go, so `$USER_1x` asks for `USER_1x`. A
    // name whose value is null counts as unknown. In the last case both errors are present, and
    // the one further left is reported.
    const Case cases[] = {
        {"${HOMEX}", "'HOMEX'"},   {"$HOMEX", "'HOMEX'"}, {"$home", "'home'"},
        {"$USER_1x", "'USER_1x'"}, {"$NONE", "'NONE'"},   {"ok $HOMEX $", "'HOMEX'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { substitute(c.text); }, ThrowsMessage<KeyError>(StrEq(c.message)));
    }
}

TEST(TextValueProcessor, OnlyTextsThatThePredicateSelectsAreTouched) {
    const Value data = Mapping{{"filename", "$HOME/a.log"},
                               {"other", "$1 and $"},
                               {"n", 5},
                               {"list", Sequence{"${HOME}", Mapping{{"filename", "${N}"}}}}};
    std::vector<std::string> asked;
    // `as_text` is called without a check, which works because the predicate is asked about texts
    // only.
    TextValueProcessor by_key(SUBSTITUTIONS, [&](const CfgPath& path, const Value& value) {
        asked.push_back(format_path(path) + "=" + value.as_text());
        return path.back() == Value("filename");
    });
    // `$1 and $` would be an invalid placeholder, but the predicate turns it down, so it is copied
    // without being parsed. The replaced `${N}` becomes the text `5`, not the number.
    EXPECT_EQ(process_dict(by_key, data),
              Value(Mapping{{"filename", "C:\\Users\\u/a.log"},
                            {"other", "$1 and $"},
                            {"n", 5},
                            {"list", Sequence{"${HOME}", Mapping{{"filename", "5"}}}}}));
    // The number under `n` is not in the list, and the items inside the sequence are asked about
    // with their full path.
    EXPECT_EQ(asked, (std::vector<std::string>{"filename=$HOME/a.log", "other=$1 and $",
                                               "list[0]=${HOME}", "list[1].filename=${N}"}));

    // Without a predicate no text is selected, so even the invalid one comes through.
    TextValueProcessor without_predicate(SUBSTITUTIONS, nullptr);
    EXPECT_EQ(process_dict(without_predicate, data), data);
}

TEST(TextValueProcessor, LogsEachLookupAndEachChangedValue) {
    CapturedLog log;
    const Value data = Mapping{{"log", Mapping{{"filename", "${HOME}/$N.log"}}}, {"x", "$$HOME"}};
    TextValueProcessor processor(SUBSTITUTIONS, [](const CfgPath&, const Value&) { return true; });
    process_dict(processor, data);
    // A lookup is logged in the braced form, even for `$N`. There is no message for `x`, although
    // `$$HOME` becomes `$HOME`: resolving an escape looks nothing up. Values appear in their
    // quoted form, which doubles the backslashes.
    EXPECT_EQ(
        log.messages(),
        (std::vector<std::string>{
            "In log.filename substituting '${HOME}' with 'C:\\\\Users\\\\u'",
            "In log.filename substituting '${N}' with 5",
            "Substituting value of log.filename: '${HOME}/$N.log' -> 'C:\\\\Users\\\\u/5.log'",
        }));

    // Both captures are attached to the logger from here on, but this one holds only the records
    // of the failing call.
    CapturedLog failure;
    EXPECT_THROW(process_dict(processor, Value(Mapping{{"filename", "$HOMEX"}})), KeyError);
    EXPECT_EQ(failure.messages(),
              (std::vector<std::string>{"Failed to substitute ${HOMEX}In filename"}));
}

TEST(TextValueProcessor, NothingIsLoggedWithoutDebugMessages) {
    CapturedLog log(Logging::INFO);
    TextValueProcessor processor(SUBSTITUTIONS, [](const CfgPath&, const Value&) { return true; });
    EXPECT_EQ(process_dict(processor, Value("$HOME")), Value("C:\\Users\\u"));
    // The lookup still fails as before; the level silences the message, not the error.
    EXPECT_THROW(process_dict(processor, Value("$X")), KeyError);
    EXPECT_TRUE(log.messages().empty());
}

TEST(TextValueProcessor, AConfidentialTextStaysConfidentialAndIsLoggedHidden) {
    CapturedLog log;
    TextValueProcessor processor(SUBSTITUTIONS, [](const CfgPath&, const Value&) { return true; });
    const Value result = process_dict(processor, Value(Mapping{{"pw", ConfidentialStr("$N-s3")}}));
    const Value& pw = result.as_mapping().at("pw");
    EXPECT_EQ(pw, Value("5-s3"));
    // Checked apart from the text because equality ignores the mark. The substituted value must
    // keep it, or the secret would show in later output.
    EXPECT_TRUE(pw.is_confidential());
    EXPECT_EQ(log.messages().back(), "Substituting value of pw: '********' -> '********'");
}

TEST(Substitutor, FallbackFlagAndContext) {
    CapturedLog log;
    // Takes the names, a function that gives the start of each log message, and a fallback for
    // unknown names.
    Substitutor with_fallback(
        Mapping{{"A", 1}}, [] { return std::string("Here"); }, Value("fb"));
    EXPECT_FALSE(with_fallback.substituted);
    EXPECT_EQ(with_fallback.lookup("A"), Value(1));
    EXPECT_TRUE(with_fallback.substituted);
    // The lower-case name is unknown, so the fallback answers and nothing is thrown.
    EXPECT_EQ(with_fallback.lookup("a"), Value("fb"));

    // An empty `Value` as the fallback means that there is none, so the lookup throws, and
    // `substituted` stays false. With no context function the message starts with an empty text,
    // hence the leading space in the last expected line.
    Substitutor absent_fallback(Mapping{}, {}, Value());
    EXPECT_THAT([&] { absent_fallback.lookup("B"); }, ThrowsMessage<KeyError>(StrEq("'B'")));
    EXPECT_FALSE(absent_fallback.substituted);

    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "Here substituting '${A}' with 1",
                                  "Here substituting '${a}' with 'fb' (fallback value)",
                                  " substituting '${B}' with None (fallback value)",
                              }));
}

TEST(PathCtx, IsWriteOnlyAndShowsThePathOnceSet) {
    // Until a path is set the context is an empty text, not `In ` with nothing after it.
    PathCtx ctx;
    EXPECT_EQ(ctx.str(), "");
    ctx.set_path({"handlers", 0});
    EXPECT_EQ(ctx.str(), "In handlers[0]");
    EXPECT_THAT([&] { ctx.path(); }, ThrowsMessage<TypeError>(StrEq("path is write-only")));
}

// --- Sources -----------------------------------------------------------------

TEST(SetConfigSource, GivesEveryScalarPathAnEntryAndNoContainerOne) {
    const Value data = Mapping{{"a", 1},
                               {"b", Mapping{{"c", Sequence{1, Mapping{{"d", nullptr}}}}}},
                               {"e", Sequence{}},
                               {"f", Mapping{}}};
    const Value cfg = with_sources(data, BY_DEFAULT);
    ASSERT_TRUE(is_config_dict(cfg));
    // A `ConfigDict` equals a plain mapping with the same data; the table takes no part in the
    // comparison.
    EXPECT_EQ(cfg, data);
    const auto table = config_source(cfg);
    // The empty containers `e` and `f` leave no trace in the table, because only scalars get
    // entries.
    EXPECT_EQ(paths_of(*table), (std::vector<CfgPath>{{"a"}, {"b", "c", 0}, {"b", "c", 1, "d"}}));
    EXPECT_EQ(*table->lookup({"b", "c", 1, "d"}), BY_DEFAULT);

    // An absent source is an entry too.
    EXPECT_EQ(*config_source(with_sources(data, nullptr))->lookup({"a"}), nullptr);

    const CfgSrcDict partial = {{{"a"}, BY_DEFAULT}};
    SetConfigSource from_table(partial);
    // `a` is found, so the walk gets as far as the first scalar that the table lacks. The error
    // shows its path as a Python tuple.
    EXPECT_THAT([&] { process_dict(from_table, data); },
                ThrowsMessage<KeyError>(StrEq("('b', 'c', 0)")));
}

TEST(RemoveConfigSource, DeletesTheEntriesUnderTheBasePath) {
    // The node decides which entries go: its scalars are `c[0]`, `c[1].d` and `x`. That is why
    // `b.y` survives although it lies under the base path, and `bb` is not mistaken for a child of
    // `b`.
    const Value node = Mapping{{"c", Sequence{1, Mapping{{"d", 2}}}}, {"x", 3}};
    CfgSrcDict table = {{{"a"}, BY_DEFAULT},
                        {{"b", "c", 0}, BY_DEFAULT},
                        {{"b", "c", 1, "d"}, BY_DEFAULT},
                        {{"bb"}, BY_DEFAULT},
                        {{"b", "y"}, BY_DEFAULT}};
    remove_config_source(table, {"b"}, &node);  // "b.x" has no entry: no failure
    EXPECT_EQ(paths_of(table), (std::vector<CfgPath>{{"a"}, {"bb"}, {"b", "y"}}));

    const Value scalar = 1;
    // For a scalar the base path is itself the entry to delete.
    remove_config_source(table, {"a"}, &scalar);
    // A null node also deletes the entry at exactly the base path.
    remove_config_source(table, {"b", "y"}, nullptr);
    EXPECT_EQ(paths_of(table), (std::vector<CfgPath>{{"bb"}}));
}

TEST(GetSourceLocations, RecordsValuePositionsNotKeyPositions) {
    Value item_map = Yaml::commented_map();
    item_map.as_mapping().set("k", "v");
    // An entry has two marks, the key's and then the value's, each as line and column. Only the
    // second pair, `{3, 9}`, may turn up in the result.
    Yaml::set_entry_marks(item_map.as_mapping(), "k", {{3, 6}, {3, 9}});
    Value seq = Yaml::commented_seq();
    seq.as_sequence().push_back("x");
    seq.as_sequence().push_back(item_map);
    // Sequence items have no key, so they take a single mark.
    Yaml::set_item_mark(seq.as_sequence(), 0, {2, 4});
    Yaml::set_item_mark(seq.as_sequence(), 1, {3, 4});
    Value doc = Yaml::commented_map();
    doc.as_mapping().set("a", 1);
    doc.as_mapping().set("s", seq);
    Yaml::set_entry_marks(doc.as_mapping(), "a", {{0, 0}, {0, 3}});
    Yaml::set_entry_marks(doc.as_mapping(), "s", {{1, 0}, {2, 2}});

    SourceLocations locations;
    GetSourceLocations get(locations);
    process_dict(get, doc);
    // Unlike the source table, the locations also cover containers: `s` and `s[1]` have their own
    // entries next to the scalars.
    const SourceLocations expected = {
        {{"a"}, {0, 3}},    {{"s"}, {2, 2}},         {{"s", 0}, {2, 4}},
        {{"s", 1}, {3, 4}}, {{"s", 1, "k"}, {3, 9}},
    };
    EXPECT_EQ(locations, expected);
}

TEST(GetSourceLocations, AContainerWithoutPositionsIsAnInternalError) {
    SourceLocations locations;
    GetSourceLocations get(locations);
    EXPECT_THAT(
        [&] {
            // A plain mapping was not made by the YAML reader's own types and has no marks to
            // read.
            process_dict(get, Value(Mapping{{"a", 1}}));
        },
        ThrowsMessage<AssertionError>(StrEq("no reader positions for the mapping entry ('a',)")));
    // The entry `s` gets its marks below but its item gets none, so the walk passes the mapping
    // and fails at the item.
    Value seq = Yaml::commented_seq();
    seq.as_sequence().push_back(1);
    Value doc = Yaml::commented_map();
    doc.as_mapping().set("s", seq);
    Yaml::set_entry_marks(doc.as_mapping(), "s", {{0, 0}, {0, 3}});
    EXPECT_THAT(
        [&] { process_dict(get, doc); },
        ThrowsMessage<AssertionError>(StrEq("no reader positions for the sequence item ('s', 0)")));
    // An empty container has nothing to place.
    EXPECT_NO_THROW(process_dict(get, Value(Mapping{})));
}

TEST(CheckSource, AcceptsAFullTableAndReportsMissingBeforeRedundant) {
    const Value data = Mapping{{"a", Mapping{{"b", 1}, {"c", Sequence{2}}}}, {"d", 3}};
    // Every scalar gets a null source, which shows that a null entry satisfies the check.
    Value cfg = with_sources(data, nullptr);
    CheckSource full(cfg);
    EXPECT_NO_THROW(process_dict(full, cfg));

    // One entry for a container.
    config_source(cfg)->set({"a"}, BY_DEFAULT);
    // The data has not changed; only the extra entry for the container `a` makes the table wrong.
    CheckSource redundant(cfg);
    try {
        process_dict(redundant, cfg);
        ADD_FAILURE() << "no failure";
    } catch (const RedundantConfigSourceError& e) {
        EXPECT_STREQ(e.what(),
                     "Found redundant source info entry ('a') in configuration source dictionary");
        EXPECT_EQ(e.entries(), (std::vector<CfgPath>{{"a"}}));
    }

    // Three scalars without entries, and still the redundant one: missing wins.
    const Value empty_table = ConfigDict(data);
    // `ConfigDict(data)` starts with an empty table, so `a.b`, `a.c[0]` and `d` are missing while
    // `x` matches nothing in the data.
    config_source(empty_table)->set({"x"}, BY_DEFAULT);
    CheckSource missing(empty_table);
    try {
        process_dict(missing, empty_table);
        ADD_FAILURE() << "no failure";
    } catch (const MissingConfigSourceError& e) {
        EXPECT_STREQ(e.what(),
                     "3 missing source info entries ('a.b' and 2 more) in configuration source "
                     "dictionary");
        EXPECT_EQ(e.entries(), (std::vector<CfgPath>{{"a", "b"}, {"a", "c", 0}, {"d"}}));
    }

    // A plain mapping has no table, and that is refused on construction, before any walk.
    EXPECT_THROW(CheckSource(Value(Mapping{})), TypeError);
}

TEST(IsPathWithin, PrefixesInEitherDirection) {
    struct Case {
        CfgPath a, b;
        bool within;
    };
    // The test is whether one path is a prefix of the other, so an ancestor and a descendant both
    // count, and the empty path matches all of these. Items compare by type as well: the index 0
    // is not the text `0`. A shared ending, as in `b` and `a.b`, does not count.
    const Case cases[] = {
        {{"a", "b"}, {"a"}, true},
        {{"a"}, {"a", "b"}, true},
        {{"a", "b"}, {"a", "b"}, true},
        {{}, {"a"}, true},
        {{"a"}, {}, true},
        {{}, {}, true},
        {{"a", "c"}, {"a", "b"}, false},
        {{"a", "b"}, {"a", "c"}, false},
        {{0}, {"0"}, false},
        {{"a", 0}, {"a", 0, "x"}, true},
        {{"b"}, {"a", "b"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(format_path(c.a) + " / " + format_path(c.b));
        EXPECT_EQ(is_path_within(c.a, c.b), c.within);
    }
}

TEST(ConfigSlice, KeepsTheBranchToThePathAndEverythingBelowIt) {
    const Value cfg = with_sources(
        Value(Mapping{{"a", Mapping{{"b", Mapping{{"l", Sequence{1, 2}}}}, {"c", 2}}}, {"d", 3}}),
        BY_DEFAULT);
    // The mapping `a` is kept only as the way to `b`: its other key `c` is dropped, and so is `d`.
    ConfigSlice slice(cfg, {"a", "b"});
    const Value sliced = process_dict(slice, cfg);
    ASSERT_TRUE(is_config_dict(sliced));
    EXPECT_EQ(repr(sliced), "{'a': {'b': {'l': [1, 2]}}}");
    EXPECT_EQ(paths_of(*config_source(sliced)),
              (std::vector<CfgPath>{{"a", "b", "l", 0}, {"a", "b", "l", 1}}));
    // The original table still has its four entries, for `l[0]`, `l[1]`, `c` and `d`; the slice
    // has a table of its own.
    EXPECT_EQ(config_source(cfg)->size(), 4u);

    const Value simple =
        with_sources(Value(Mapping{{"a", Mapping{{"b", 1}, {"c", 2}}}, {"d", 3}}), BY_DEFAULT);
    // The path may also end at a scalar, which is then all that remains of the branch.
    ConfigSlice at_b(simple, {"a", "b"});
    const Value b = process_dict(at_b, simple);
    EXPECT_EQ(repr(b), "{'a': {'b': 1}}");
    EXPECT_EQ(paths_of(*config_source(b)), (std::vector<CfgPath>{{"a", "b"}}));
}

// --- Merging -----------------------------------------------------------------

void update(Value& lhs, const Value& rhs, bool keep_source = false) {
    // The right side is passed twice, since the updater is built on it and the walk then goes over
    // it. The merge changes `lhs` in place, so the result of the walk is not used.
    UpdateConfig updater(lhs, rhs, keep_source);
    process_dict(updater, rhs);
}

TEST(UpdateConfig, SequencesAreReplacedAndSourcesFollowTheValues) {
    const auto left_src = src("left");
    const auto right_src = src("right");
    Value lhs = with_sources(Value(Mapping{{"a", 1}, {"b", Sequence{1, 2}}}), left_src);
    const Value rhs = with_sources(Value(Mapping{{"b", Sequence{3}}, {"c", 4}}), right_src);
    update(lhs, rhs);
    EXPECT_EQ(repr(lhs), "{'a': 1, 'b': [3], 'c': 4}");
    const auto table = config_source(lhs);
    // The old entries of `b` must go with the old list. If `b[1]` stayed, the table would name a
    // path that the merged data no longer has.
    EXPECT_EQ(paths_of(*table), (std::vector<CfgPath>{{"a"}, {"b", 0}, {"c"}}));
    EXPECT_EQ(*table->lookup({"a"}), left_src);
    EXPECT_EQ(*table->lookup({"b", 0}), right_src);
    EXPECT_EQ(*table->lookup({"c"}), right_src);
    EXPECT_FALSE(table->contains({"b", 1}));
    EXPECT_EQ(repr(rhs), "{'b': [3], 'c': 4}");
}

TEST(UpdateConfig, KeepSourceDecidesTheSourceOfEqualScalars) {
    const auto left_src = src("left");
    const auto right_src = src("right");
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Value lhs = with_sources(Value(Mapping{{"a", 1}, {"b", 2}}), left_src);
        const Value rhs = with_sources(Value(Mapping{{"a", 1}, {"b", 3}}), right_src);
        update(lhs, rhs, keep);
        EXPECT_EQ(repr(lhs), "{'a': 1, 'b': 3}");
        // `a` is 1 on both sides, so only the flag decides whose source it gets.
        EXPECT_EQ(*config_source(lhs)->lookup({"a"}), keep ? left_src : right_src);
        // `b` changes from 2 to 3, and a changed value takes the right source whatever the flag
        // says.
        EXPECT_EQ(*config_source(lhs)->lookup({"b"}), right_src);
    }
}

TEST(UpdateConfig, AValueOfAnotherKindReplacesTheLeftOneWithItsSources) {
    struct Case {
        const char* name;
        Value left, right;
        const char* merged;
        std::vector<CfgPath> table;
    };
    // The tables are listed in order. In `mapping over scalar` the key `a` keeps its place in the
    // data, but its old entry is deleted and `a.x` is added at the end, after `k`. An empty
    // mapping merges key by key and so changes nothing in a mapping, whereas an empty sequence
    // replaces the old one and takes its entries away.
    const Case cases[] = {
        {"scalar over mapping",
         Mapping{{"k", 0}, {"a", Mapping{{"x", 1}, {"y", Sequence{2}}}}},
         Mapping{{"a", 5}},
         "{'k': 0, 'a': 5}",
         {{"k"}, {"a"}}},
        {"mapping over scalar",
         Mapping{{"a", 5}, {"k", 0}},
         Mapping{{"a", Mapping{{"x", 1}}}},
         "{'a': {'x': 1}, 'k': 0}",
         {{"k"}, {"a", "x"}}},
        {"sequence over mapping",
         Mapping{{"a", Mapping{{"x", 1}}}},
         Mapping{{"a", Sequence{Mapping{{"y", 2}}}}},
         "{'a': [{'y': 2}]}",
         {{"a", 0, "y"}}},
        {"mappings merge key by key",
         Mapping{{"a", Mapping{{"x", 1}, {"y", 2}}}},
         Mapping{{"a", Mapping{{"y", 3}, {"z", Mapping{{"w", 4}}}}}},
         "{'a': {'x': 1, 'y': 3, 'z': {'w': 4}}}",
         {{"a", "x"}, {"a", "y"}, {"a", "z", "w"}}},
        {"empty mapping over mapping",
         Mapping{{"a", Mapping{{"x", 1}}}},
         Mapping{{"a", Mapping{}}},
         "{'a': {'x': 1}}",
         {{"a", "x"}}},
        {"empty sequence over sequence",
         Mapping{{"a", Sequence{1, 2}}, {"k", 0}},
         Mapping{{"a", Sequence{}}},
         "{'a': [], 'k': 0}",
         {{"k"}}},
        {"empty mapping over scalar",
         Mapping{{"a", 5}},
         Mapping{{"a", Mapping{}}},
         "{'a': {}}",
         {}},
        {"new nested keys",
         Mapping{},
         Mapping{{"a", Mapping{{"b", Sequence{1}}}}},
         "{'a': {'b': [1]}}",
         {{"a", "b", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round builds its own left side, because the merge modifies it.
        Value lhs = with_sources(c.left, src("left"));
        update(lhs, with_sources(c.right, src("right")));
        EXPECT_EQ(repr(lhs), c.merged);
        EXPECT_EQ(paths_of(*config_source(lhs)), c.table);
    }
}

TEST(UpdateConfig, MadeContainersArePlainAndTheRightTableMustBeFull) {
    Value right_map = Yaml::commented_map();
    right_map.as_mapping().set("x", 1);
    Value lhs = ConfigDict();
    update(lhs, with_sources(Value(Mapping{{"a", right_map}}), BY_DEFAULT));
    // The merge makes a new plain mapping in `lhs` and does not carry over the commented one from
    // the right side.
    EXPECT_FALSE(Yaml::is_commented(lhs.as_mapping().at("a").as_mapping()));

    Value target = ConfigDict();
    // Has data but an empty table, so the merge finds no source to copy for `a` and fails with its
    // path.
    const Value unsourced = ConfigDict(Mapping{{"a", 1}});
    EXPECT_THAT([&] { update(target, unsourced); }, ThrowsMessage<KeyError>(StrEq("('a',)")));
    Value plain = Mapping{};
    // The left side must have a table to update, so a plain mapping is refused by the constructor.
    EXPECT_THROW(UpdateConfig(plain, unsourced), TypeError);
}

// --- Source comments -----------------------------------------------------

TEST(AddSourceComments, EveryScalarWithASourceGetsItsComment) {
    const auto file = std::make_shared<FileConfigSource>("a.yaml", ":2:4");
    Value cfg = ConfigDict(Mapping{{"a", 1},
                                   {"m", Mapping{{"b", "x"}}},
                                   {"s", Sequence{1, Mapping{{"c", 2}}}},
                                   {"n", 3},
                                   {"e", 4},
                                   {"lead", 5},
                                   {"hash", 6}});
    // Filled by hand to get three different cases: `n` has no entry, `e` has an entry with a null
    // source, and the container `m` has one that must be ignored.
    CfgSrcDict& table = *config_source(cfg);
    table.set({"a"}, BY_DEFAULT);
    table.set({"m"}, BY_DEFAULT);  // a container never carries a comment
    table.set({"m", "b"}, file);
    table.set({"s", 0}, BY_DEFAULT);
    table.set({"s", 1, "c"}, BY_DEFAULT);
    table.set({"e"}, nullptr);
    table.set({"lead"}, src("\nnote"));
    table.set({"hash"}, src("#tag"));

    // The table is passed by itself; the walk supplies the paths to look up in it.
    AddSourceComments add(config_source(cfg));
    const Value out = process_dict(add, cfg);
    // Comments take no part in equality, so the annotated copy still equals the input.
    EXPECT_EQ(out, cfg);
    const Mapping& root = out.as_mapping();
    ASSERT_TRUE(Yaml::is_commented(root));
    // A missing comment is a null pointer; it becomes a readable text so that both cases go
    // through one kind of comparison.
    auto comment = [](const std::string* stored) { return stored ? *stored : "(none)"; };
    EXPECT_EQ(comment(Yaml::eol_comment(root, "a")), " # by default");
    EXPECT_EQ(comment(Yaml::eol_comment(root, "m")), "(none)");
    EXPECT_EQ(comment(Yaml::eol_comment(root, "n")), "(none)");
    // A null source gives the same result as no entry at all.
    EXPECT_EQ(comment(Yaml::eol_comment(root, "e")), "(none)");
    EXPECT_EQ(comment(Yaml::eol_comment(root, "lead")), "\n\nnote");
    // A text that already starts with `#` gets only the leading space, not a second `#`.
    EXPECT_EQ(comment(Yaml::eol_comment(root, "hash")), " #tag");
    const Mapping& m = root.at("m").as_mapping();
    ASSERT_TRUE(Yaml::is_commented(m));
    // Without the link and styling of the file source's text form.
    EXPECT_EQ(comment(Yaml::eol_comment(m, "b")), " # from a.yaml:2:4");
    const Sequence& s = root.at("s").as_sequence();
    ASSERT_TRUE(Yaml::is_commented(s));
    // Items of a sequence get comments by index, and the mapping at index 1 has none of its own,
    // only one on its key `c`.
    EXPECT_EQ(comment(Yaml::eol_comment(s, 0)), " # by default");
    EXPECT_EQ(comment(Yaml::eol_comment(s, 1)), "(none)");
    const Mapping& c = s[1].as_mapping();
    ASSERT_TRUE(Yaml::is_commented(c));
    EXPECT_EQ(comment(Yaml::eol_comment(c, "c")), " # by default");

    // Without a table the containers are still converted to the commented kind, and no comments
    // are added.
    AddSourceComments without_table(nullptr);
    const Value bare = process_dict(without_table, Value(Mapping{{"a", Sequence{1}}}));
    ASSERT_TRUE(Yaml::is_commented(bare.as_mapping()));
    EXPECT_TRUE(Yaml::is_commented(bare.as_mapping().at("a").as_sequence()));
    EXPECT_EQ(Yaml::eol_comment(bare.as_mapping(), "a"), nullptr);
}

}  // namespace
}  // namespace Core::App
