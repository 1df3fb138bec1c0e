/*
 * Checks that first_not_none gives the first present value, where 0 and empty text count as
 * present, and an absent one if there is none.
 */
#include "Core/first_not_none.hpp"

#include <gtest/gtest.h>

namespace Core {
namespace {

TEST(FirstNotNoneTest, GivesTheFirstPresentValue) {
    EXPECT_EQ(first_not_none<int>({std::nullopt, 0, 5}), 0);
    EXPECT_EQ(first_not_none<int>({std::nullopt, std::nullopt, 5}), 5);
    EXPECT_EQ(first_not_none<int>({std::nullopt, std::nullopt}), std::nullopt);
    EXPECT_EQ(first_not_none<int>({}), std::nullopt);
    EXPECT_EQ(first_not_none({Value(), Value(0), Value(5)}), Value(0));
    EXPECT_EQ(first_not_none({Value(), Value("")}), Value(""));
    EXPECT_TRUE(first_not_none({Value(), Value()}).is_null());
    // The type is spelled out because empty braces give nothing to deduce it from.
    EXPECT_TRUE(first_not_none(std::initializer_list<Value>{}).is_null());
}

}  // namespace
}  // namespace Core
