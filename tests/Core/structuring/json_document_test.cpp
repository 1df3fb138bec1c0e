// A compact document gives the same values as reading the text with `loads`.
#include "Core/structuring/json_document.hpp"

#include <gtest/gtest.h>

#include "Core/json.hpp"

namespace Core::structuring {
namespace {

using namespace std::string_literals;

TEST(JsonDocument, ValuesAreThoseOfLoads) {
    const char* texts[] = {
        R"({"a": 1, "b": [true, false, null], "c": {"d": "x\u00e9\ud83d\ude00"}})",
        R"([0.10, 1e5, -0.0, 1.5E-7, 123.450])",
        R"([18446744073709551615, 123456789012345678901234567890, -9223372036854775808])",
        R"({"k": 1, "k": 2})",  // a repeated name: the last one counts
        R"("plain")",
        R"({})",
    };
    for (const char* text : texts) {
        // The document is named before its root is read, so it outlives everything taken from it
        // in the next line.
        const JsonDocument doc(text);
        // Compares the written forms because == is too lenient here: it takes 1 and 1.0 as equal,
        // while repr tells an integer from a float.
        EXPECT_EQ(repr(doc.root().value()), repr(json::loads(text))) << text;
    }
}

TEST(JsonDocument, KeepsNestingUpToTheLimit) {
    // As many brackets as the limit allows, around a single 1, so this is the deepest text that
    // must still be read.
    const std::string deepest =
        std::string(json::MAX_NESTING_DEPTH, '[') + "1" + std::string(json::MAX_NESTING_DEPTH, ']');
    EXPECT_EQ(JsonDocument(deepest).root().value(), json::loads(deepest));
}

TEST(JsonDocument, FindsMembersAndFailsLikeLoads) {
    const JsonDocument doc(R"({"size": 5, "name": "n"})");
    ASSERT_TRUE(doc.root().find("size"));
    EXPECT_EQ(doc.root().find("size")->value(), Value(5));
    EXPECT_FALSE(doc.root().find("missing"));

    const std::string too_deep = std::string(20000, '[') + std::string(20000, ']');
    // The loop runs from 0 up to and including the limit, which opens one object more than
    // allowed. The same number of braces closes them, so depth is the only thing wrong with this
    // text.
    const std::string deep_objects = [] {
        std::string text;
        for (std::size_t i = 0; i <= json::MAX_NESTING_DEPTH; ++i) text += "{\"a\": ";
        return text + "1" + std::string(json::MAX_NESTING_DEPTH + 1, '}');
    }();
    // The s suffix on the last text keeps the zero byte and what follows it. As a plain literal it
    // would end at "{}", which is a valid document.
    for (const std::string& bad :
         {std::string("{"), std::string("[1,]"), std::string(""),
          std::string("1e99999999999999999"), too_deep, deep_objects, "{}\0{\"a\": 1}"s}) {
        std::string expected;
        try {
            json::loads(bad);
        } catch (const json::JSONDecodeError& e) {
            expected = e.what();
        }
        // An empty message means that loads accepted the text, which leaves nothing to compare
        // with.
        ASSERT_FALSE(expected.empty()) << bad.substr(0, 40);
        try {
            // Braces are needed: with parentheses this statement would declare a variable named
            // bad instead of reading the text.
            JsonDocument{bad};
            ADD_FAILURE() << "no failure for " << bad.substr(0, 40);
        } catch (const json::JSONDecodeError& e) {
            EXPECT_EQ(std::string(e.what()), expected) << bad.substr(0, 40);
        }
    }
}

}  // namespace
}  // namespace Core::structuring
