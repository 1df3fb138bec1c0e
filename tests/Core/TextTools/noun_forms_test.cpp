/*
 * Checks the plural rule based on a word's ending and the choice between singular and plural by
 * count. s_ending_word and make_plural_noun must give the same results, and noun_count_form falls
 * back on the same rule when it is given no plural.
 */
#include "Core/TextTools/noun_forms.hpp"

#include <gtest/gtest.h>

#include "Core/TextTools/s_ending_word.hpp"

namespace Core::TextTools {
namespace {

TEST(SEndingWordTest, LastCharacterDecides) {
    // Only the last character counts, and only in lower case: "day" gives "daies" although a vowel
    // precedes the y, and "TRY" gives "TRYs".
    const std::pair<std::string, std::string> cases[] = {
        {"pass", "passes"}, {"gas", "gases"}, {"try", "tries"},  {"bounty", "bounties"},
        {"day", "daies"},   {"dog", "dogs"},  {"take", "takes"}, {"", "s"},
        {"PASS", "PASSs"},  {"TRY", "TRYs"},  {"y", "ies"},
    };
    for (const auto& [word, expected] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(s_ending_word(word), expected);
        EXPECT_EQ(make_plural_noun(word), expected);
    }
}

TEST(NounCountFormTest, SingularOnlyForOne) {
    struct Case {
        int64_t n;
        std::optional<std::string_view> plural;
        std::string expected;
    };
    // A given plural is used for any count but 1, so 0 and -1 are plural as well.
    const Case cases[] = {
        {1, std::nullopt, "file"},   {0, std::nullopt, "files"}, {2, std::nullopt, "files"},
        {-1, std::nullopt, "files"}, {1, "fyles", "file"},       {0, "fyles", "fyles"},
        {7, "fyles", "fyles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(noun_count_form(c.n, "file", c.plural), c.expected);
    }
    EXPECT_EQ(noun_count_form(3, "directory"), "directories");
}

}  // namespace
}  // namespace Core::TextTools
