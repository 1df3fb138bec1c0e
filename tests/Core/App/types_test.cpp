/*
 * Checks where configuration values are said to come from and how that knowledge stays attached to
 * a configuration. A source is a text or a file position, and a CfgSrcDict maps the path of a
 * value to a shared pointer to its source. A ConfigDict is a Value that carries such a table
 * beside its entries, so the tests compare table pointers to tell a shared table from a new one.
 * Values made from a configuration share its table, while a walk over one leaves the result with
 * an empty table, which the caller has to put back.
 */
#include "Core/App/types.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Core/App/confidential_data.hpp"
#include "Core/TextTools/strip_ansi.hpp"
#include "Core/error.hpp"
#include "Core/process_dict.hpp"
#include "support/print_value.hpp"

namespace Core::App {
namespace {

using TextTools::strip_ansi;

// Gives the paths in iteration order, so that comparing the result checks the order of the entries
// as well as their presence.
std::vector<CfgPath> paths_of(const CfgSrcDict& table) {
    std::vector<CfgPath> paths;
    for (const auto& entry : table) paths.push_back(entry.first);
    return paths;
}

// The search goes on one character after the start of the last match, so overlapping matches count
// too.
size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) {
        ++count;
    }
    return count;
}

TEST(TextConfigSource, TextFormRepresentationAndUseAsKey) {
    const TextConfigSource by_default("by default");
    EXPECT_EQ(to_string(by_default), "by default");
    EXPECT_EQ(repr(by_default), "TextConfigSource('by default')");
    // A text with a single quote in it is shown in double quotes, not with an escape.
    EXPECT_EQ(repr(TextConfigSource("it's")), "TextConfigSource(\"it's\")");

    EXPECT_EQ(by_default, TextConfigSource("by default"));
    EXPECT_NE(by_default, TextConfigSource("By default"));
    // Two of the three initial items are equal, so a hash that agrees with equality leaves two
    // keys.
    const std::unordered_set<TextConfigSource> keys = {by_default, TextConfigSource("by default"),
                                                       TextConfigSource("computed")};
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys.count(TextConfigSource("computed")));
}

TEST(FileConfigSource, RepresentationWithAndWithoutLocation) {
    const FileConfigSource file("C:\\cfg\\a.yaml");
    // The path holds single backslashes and its representation doubles them; the C++ literal
    // doubles each one again.
    EXPECT_EQ(repr(file), "FileConfigSource(path='C:\\\\cfg\\\\a.yaml')");
    // Gives a new source with the same path; `file` itself stays without a location, as checked
    // below.
    const FileConfigSource located = file.with_location(":2:7");
    EXPECT_EQ(repr(located), "FileConfigSource(path='C:\\\\cfg\\\\a.yaml', location=':2:7')");
    EXPECT_EQ(located.path(), file.path());
    EXPECT_FALSE(file.location().has_value());
    EXPECT_NE(file, located);
    EXPECT_EQ(located, FileConfigSource("C:\\cfg\\a.yaml", ":2:7"));
}

TEST(FileConfigSource, TextFormIsAnUnderlinedBlueLinkToTheFilePosition) {
    const std::string text = to_string(FileConfigSource("C:\\cfg\\a.yaml", ":2:7"));
    EXPECT_EQ(strip_ansi(text), "from C:\\cfg\\a.yaml:2:7");
    EXPECT_EQ(text.substr(0, 5), "from ");
    // An OSC 8 sequence opens a terminal hyperlink: the target stands between "ESC ]8;;" and "ESC
    // \". The location is part of the target as well as of the visible text.
    EXPECT_THAT(text, ::testing::HasSubstr("\x1b]8;;editfile://C:\\cfg\\a.yaml:2:7\x1b\\"));
    EXPECT_THAT(text, ::testing::HasSubstr("\x1b[4;34m"));
    EXPECT_EQ(strip_ansi(to_string(FileConfigSource("/etc/x.yaml"))), "from /etc/x.yaml");
}

TEST(FileConfigSource, MarkupCharactersInThePathShowAsWritten) {
    // Brackets that look like style tags, closing tags without an opening one, and backslashes
    // before a bracket or at the end, where they could be taken for escapes.
    const std::vector<std::string> paths = {
        "cfg/[b]bold.yaml",  "cfg/[/]x.yaml", "a]b[c.yaml",  "C:\\dir\\[link=http://evil]x",
        "C:\\dir\\",         "a\\[b]c",       "a\\\\[b]c\\", "[A]/[a/b.yaml",
        "100%/[red]x[/red]",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string text = to_string(FileConfigSource(path, ":1:1"));
        EXPECT_EQ(strip_ansi(text), "from " + path + ":1:1");
        // One link opened and one closed, and no other styles than the link's own.
        EXPECT_EQ(count_of(text, "\x1b]8;;"), 2u);
        EXPECT_EQ(count_of(text, "\x1b[4;34m"), 1u);
        // Bold would show that a "[b]" in the path had been read as a tag.
        EXPECT_EQ(count_of(text, "\x1b[1m"), 0u);
    }
    const std::string text = to_string(FileConfigSource("a[x]%\x1b.yaml"));
    // In the link target the brackets, the percent sign and the escape character are
    // percent-encoded. A raw escape character there could break off the sequence that holds the
    // target.
    EXPECT_THAT(text, ::testing::HasSubstr("\x1b]8;;editfile://a%5Bx%5D%25%1B.yaml\x1b\\"));
}

TEST(CfgSrcDict, KeepsInsertionOrderAndTellsAbsentSourcesFromMissingEntries) {
    const auto by_default = std::make_shared<TextConfigSource>("by default");
    const auto file = std::make_shared<FileConfigSource>("a.yaml", ":1:4");
    CfgSrcDict table;
    table.set({"b"}, by_default);
    table.set({"a", 0}, file);
    // The index 0 and the name "0" make different paths. A null source is stored as an entry of
    // its own.
    table.set({"a", "0"}, nullptr);
    table.set({"b"}, file);  // keeps its place
    EXPECT_EQ(paths_of(table), (std::vector<CfgPath>{{"b"}, {"a", 0}, {"a", "0"}}));
    EXPECT_EQ(table.lookup({"b"}), ConfigSourcePtr(file));
    // The optional tells whether there is an entry and the pointer inside tells whether it has a
    // source, so both levels must be checked before a source is used.
    ASSERT_TRUE(table.lookup({"a", "0"}).has_value());
    EXPECT_EQ(*table.lookup({"a", "0"}), nullptr);
    EXPECT_FALSE(table.lookup({"a"}).has_value());
    EXPECT_FALSE(table.lookup({}).has_value());

    CfgSrcDict copy = table;
    EXPECT_TRUE(table.erase({"a", 0}));
    EXPECT_FALSE(table.erase({"a", 0}));
    EXPECT_EQ(paths_of(table), (std::vector<CfgPath>{{"b"}, {"a", "0"}}));
    // The copy was made before the removal and still has all three entries.
    EXPECT_EQ(copy.size(), 3u);
    table.set({"a", 0}, by_default);  // a removed path comes back at the end
    EXPECT_EQ(paths_of(table), (std::vector<CfgPath>{{"b"}, {"a", "0"}, {"a", 0}}));
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.contains({"b"}));
}

TEST(ConfigDict, ConstructionSharesCopiesOrMakesTheSourceTable) {
    const auto by_default = std::make_shared<TextConfigSource>("by default");
    const Value original = ConfigDict(Mapping{{"a", 1}, {"b", Mapping{{"c", 2}}}});
    ASSERT_TRUE(is_config_dict(original));

    // From another configuration: the same table, shared.
    const Value shared = ConfigDict(original);
    // Compares pointers: both values must refer to one table, so the source set through `shared`
    // below shows up in `original`.
    EXPECT_EQ(config_source(shared), config_source(original));
    config_source(shared)->set({"a"}, by_default);
    EXPECT_EQ(config_source(original)->lookup({"a"}), ConfigSourcePtr(by_default));
    EXPECT_EQ(shared, original);

    // With a table given, that table.
    const auto given = std::make_shared<CfgSrcDict>();
    EXPECT_EQ(config_source(ConfigDict(original, given)), given);

    // From a plain mapping or pairs: the entries in order, a new empty table.
    const Value from_mapping = ConfigDict(Mapping{{"z", 1}, {"y", 2}});
    EXPECT_EQ(repr(from_mapping), "{'z': 1, 'y': 2}");
    EXPECT_TRUE(config_source(from_mapping)->empty());
    const Value from_pairs = ConfigDict(std::vector<std::pair<Value, Value>>{{"k", 1}, {"j", 2}});
    EXPECT_EQ(repr(from_pairs), "{'k': 1, 'j': 2}");
    EXPECT_TRUE(config_source(from_pairs)->empty());
    // A sequence of two-item sequences is taken as key and value pairs; the bare 1 below is no
    // pair and raises TypeError.
    const Value from_pair_list = ConfigDict(Value(Sequence{Value(Sequence{"k", 1})}));
    EXPECT_EQ(repr(from_pair_list), "{'k': 1}");
    EXPECT_THAT([] { ConfigDict(Value(Sequence{1})); }, ::testing::Throws<TypeError>());
    EXPECT_TRUE(config_source(ConfigDict())->empty());
    // Default construction makes a fresh table each time, so a source set in one empty
    // configuration cannot appear in another.
    EXPECT_NE(config_source(ConfigDict()), config_source(ConfigDict()));
}

TEST(ConfigDict, AWalkRebuildsItWithANewEmptyTable) {
    Value cfg = ConfigDict(Mapping{{"a", Sequence{1, 2}}});
    config_source(cfg)->set({"a", 0}, std::make_shared<TextConfigSource>("x"));
    DictProcessor unchanged;
    const Value rebuilt = process_dict(unchanged, cfg);
    EXPECT_TRUE(is_config_dict(rebuilt));
    // `cfg` has a recorded source and `rebuilt` has none, yet they are equal: equality looks at
    // the entries, not at the tables.
    EXPECT_EQ(rebuilt, cfg);
    EXPECT_TRUE(config_source(rebuilt)->empty());
    EXPECT_EQ(config_source(cfg)->size(), 1u);
    // Only the root is a configuration.
    EXPECT_FALSE(is_config_dict(rebuilt.as_mapping().at("a")));

    const auto table = config_source(cfg);
    Value put_back = rebuilt;
    set_config_source_table(put_back, table);
    EXPECT_EQ(config_source(put_back), table);
    // Null does not leave the configuration without a table; it gets an empty one, so
    // config_source can still be dereferenced.
    set_config_source_table(put_back, nullptr);
    EXPECT_TRUE(config_source(put_back)->empty());

    Value plain = Mapping{{"a", 1}};
    // A plain mapping has no table at all, and the null pointer is how callers can tell.
    EXPECT_EQ(config_source(plain), nullptr);
    EXPECT_FALSE(is_config_dict(plain));
    EXPECT_THAT([&] { set_config_source_table(plain, table); },
                ::testing::ThrowsMessage<TypeError>(
                    ::testing::StrEq("a source table belongs to a ConfigDict, not dict")));
}

TEST(ConfigDict, ConfidentialConfigDictIsAConfigurationThatHidesWhole) {
    const Value cfg = ConfigDict(Mapping{{"token", "abc"}});
    const Value secret = ConfidentialConfigDict(cfg);
    EXPECT_TRUE(is_config_dict(secret));
    EXPECT_TRUE(secret.is_confidential());
    EXPECT_EQ(config_source(secret), config_source(cfg));
    EXPECT_EQ(to_string(secret.hidden()), "{********}");
    EXPECT_EQ(repr(secret.hidden()), "{********}");
    EXPECT_TRUE(config_source(ConfidentialConfigDict(Mapping{{"a", 1}}))->empty());
}

}  // namespace
}  // namespace Core::App
