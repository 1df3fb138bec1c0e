/*
 * Checks that YAML text from a user becomes data that still knows its place in the text, and that
 * a syntax error becomes a user error. The expected message is taken from the YAML reader itself,
 * so the tests follow its wording.
 */
#include "Core/App/parse_user_yaml.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Core/UserError.hpp"
#include "Core/Yaml/commented.hpp"
#include "Core/Yaml/yaml_reader.hpp"
#include "Core/error.hpp"
#include "support/print_value.hpp"

namespace Core::App {
namespace {

TEST(ParseUserYaml, GivesTheDataWithPositionsOrNothingForAnEmptyDocument) {
    const std::optional<Value> data = parse_user_yaml("a: 1\nb:\n  - x\n");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, Value(Mapping{{"a", 1}, {"b", Sequence{"x"}}}));
    const Mapping& root = data->as_mapping();
    ASSERT_NE(Yaml::entry_marks(root, "a"), nullptr);
    EXPECT_EQ(Yaml::entry_marks(root, "a")->value, (Yaml::Mark{0, 3}));
    ASSERT_NE(Yaml::item_mark(root.at("b").as_sequence(), 0), nullptr);
    EXPECT_EQ(*Yaml::item_mark(root.at("b").as_sequence(), 0), (Yaml::Mark{2, 4}));

    for (const char* empty : {"", "\n\n", "# only a comment\n", "---\n# nothing\n"}) {
        SCOPED_TRACE(empty);
        EXPECT_FALSE(parse_user_yaml(empty).has_value());
    }
    EXPECT_EQ(parse_user_yaml("- 1\n"), Value(Sequence{1}));
}

TEST(ParseUserYaml, ASyntaxErrorIsAUserErrorWithTheReadersMessage) {
    for (const char* text :
         {"a: [1, 2\n", "a: 1\n b: 2\n", "a: 1\na: 2\n", "x: !!python/object 1\n"}) {
        SCOPED_TRACE(text);
        std::string reader_message;
        try {
            Yaml::load_yaml(text);
        } catch (const Yaml::YamlError& e) {
            reader_message = e.what();
        }
        // Also fails when the reader accepted the text, as the message is then still empty.
        ASSERT_EQ(reader_message.rfind("line ", 0), 0u) << reader_message;
        try {
            parse_user_yaml(text);
            ADD_FAILURE() << "no failure";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), "while parsing YAML");
            // The reader's message sits in the cause, while the outer error just says what was
            // being done.
            const auto* cause = error_cast<UserValueError>(e.cause());
            ASSERT_NE(cause, nullptr);
            EXPECT_EQ(cause->what(), reader_message);
        }
    }
}

}  // namespace
}  // namespace Core::App
