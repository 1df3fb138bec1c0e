/*
 * Checks the helpers that turn data into YAML or JSON text, take a project name from the end of a
 * path or address, and decide whether an item is selected by include and exclude lists. They are
 * independent of each other and keep no state between calls.
 */
#include "Halvern/detail/vyr/data_text.hpp"

#include <gtest/gtest.h>

#include "Core/error.hpp"

namespace Halvern::detail::vyr {
namespace {

TEST(DumpTest, YamlOfPlainDataIndentedOnNonBlankLines) {
    const Core::Value data = Core::Mapping{
        {"name", "tool"},
        {"path", Core::PathValue{"C:\\x", Core::PathFlavour::Windows}},
        {"when", Core::Date{2024, 1, 2}},
        {"items", Core::Sequence({1, 2}, Core::SequenceKind::Tuple)},
        {"record", Core::Record{"Point", {{"x", 1}}}},
    };
    // Richer types are reduced to plain ones first: the path and the date become quoted text, the
    // tuple a list and the record a mapping. The prefix stands before each line, and the result
    // has no line feed at its end.
    EXPECT_EQ(dump_yaml(data, "> "),
              "> name: 'tool'\n> path: 'C:\\x'\n> when: '2024-01-02'\n> items:\n>     - 1\n"
              ">     - 2\n> record:\n>     x: 1");
    EXPECT_EQ(dump_yaml(Core::Mapping{}), "{}");
}

TEST(DumpTest, JsonWithFourSpacesAndNonAsciiAsItIs) {
    const Core::Value data = Core::Mapping{{"name", "Zürich"}, {"list", Core::Sequence{1}}};
    EXPECT_EQ(dump_json(data, "  "),
              "  {\n      \"name\": \"Zürich\",\n      \"list\": [\n          1\n      ]\n  }");
    // Unlike the YAML form, JSON does not take a record and fails.
    EXPECT_THROW(dump_json(Core::Record{"Point", {}}), Core::TypeError);
}

TEST(GetNameFromPathTest, LastComponent) {
    // Slash, backslash and colon all separate, and the last of them in the text counts: a\b/c:d
    // gives d. A separator at the very end gives an empty name, not a failure.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"group/tool", "tool"},  {"C:\\src\\tool", "tool"},
        {"server:tool", "tool"}, {"https://h/a/b.git", "b.git"},
        {"group/", ""},          {"a\\b/c:d", "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(get_name_from_path(c.path), c.name);
    }
    try {
        // With no separator at all the name cannot be told from the text, which is an error even
        // though the text looks like a name.
        get_name_from_path("tool");
        FAIL() << "no failure";
    } catch (const Core::ValueError& e) {
        EXPECT_STREQ(e.what(), "Cannot detect project name from tool");
    }
}

TEST(IsItemSelectedTest, IncludeWinsOverExclude) {
    // An empty include list lets everything through that is not excluded. Once it has entries, a
    // name must be among them, so c fails against include b although only a is excluded. Names
    // compare with case, so excluding A leaves a selected.
    const struct {
        std::vector<std::string> include, exclude;
        const char* name;
        bool selected;
    } cases[] = {
        {{}, {}, "a", true},        {{"a"}, {}, "a", true}, {{"a"}, {}, "b", false},
        {{}, {"a"}, "a", false},    {{}, {"a"}, "b", true}, {{"a"}, {"a"}, "a", true},
        {{"b"}, {"a"}, "c", false}, {{}, {"A"}, "a", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_item_selected(c.include, c.exclude, c.name), c.selected);
    }
}

}  // namespace
}  // namespace Halvern::detail::vyr
