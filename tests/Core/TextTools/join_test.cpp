/*
 * Checks how join puts separators between items, with an optional different one before the last
 * item. The first test runs each list through the ways of passing or omitting that last separator,
 * which must agree. The second varies the items and the kind of sequence instead.
 */
#include "Core/TextTools/join.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <map>
#include <sstream>

#include "Core/value.hpp"

namespace Core::TextTools {
namespace {

TEST(JoinTest, ProseLists) {
    struct Case {
        std::vector<std::string> items;
        std::string plain;      // without a last separator
        std::string with_last;  // last separator " and "
    };
    // With two items the last separator is the only one used, and with one item none is. An empty
    // item still takes its place between separators.
    const Case cases[] = {
        {{}, "", ""},
        {{"a"}, "a", "a"},
        {{"a", "b"}, "a, b", "a and b"},
        {{"a", "b", "c"}, "a, b, c", "a, b and c"},
        {{"a", "", "c", "d"}, "a, , c, d", "a, , c and d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(join(", ", c.items), c.plain);
        EXPECT_EQ(join(", ", c.items, " and "), c.with_last);
        EXPECT_EQ(join_str(", ", c.items, std::string(" and ")), c.with_last);
        // Passing Unspecified must do the same as leaving the argument out.
        EXPECT_EQ(join(", ", c.items, Unspecified), c.plain);
        EXPECT_EQ(join(", ", c.items, MaybeUnspecified<std::string>(std::string(" and "))),
                  c.with_last);
    }
}

TEST(JoinTest, ItemsOfAnyKindAndAnySequence) {
    EXPECT_EQ(join(", ", {"x", "y"}, " or "), "x or y");
    EXPECT_EQ(join("-", std::vector<int>{1, 2, 3}), "1-2-3");
    EXPECT_EQ(join(", ", std::vector<Value>{1.0, "s", Value(), true}, " and "),
              "1.0, s, None and True");
    EXPECT_EQ(join(" ", std::list<const char*>{"p", "q"}), "p q");
    // A mapping gives its keys.
    Mapping m{{"k1", 1}, {"k2", 2}, {"k3", 3}};
    EXPECT_EQ(join(", ", m, " and "), "k1, k2 and k3");
    EXPECT_EQ(join(", ", std::map<std::string, int>{{"a", 1}, {"b", 2}}), "a, b");
    // A sequence that can be read only once.
    std::istringstream words("one two three");
    auto range = std::ranges::subrange(std::istream_iterator<std::string>(words),
                                       std::istream_iterator<std::string>());
    // Reading the stream uses it up, so join can't count the words beforehand; it has to find out
    // which item is last in a single pass.
    EXPECT_EQ(join(", ", range, " & "), "one, two & three");
}

}  // namespace
}  // namespace Core::TextTools
