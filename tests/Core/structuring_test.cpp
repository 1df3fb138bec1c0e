/*
 * Turns mappings into a small struct and checks how problems in the data are reported. One problem
 * arrives as a UserError whose cause is the problem itself, several arrive as a UserErrorGroup
 * with one member for each, and good data gives the filled struct. The converter is told to refuse
 * unknown keys where the failures are tested.
 */
#include "Core/structuring.hpp"

#include <gtest/gtest.h>

#include "Core/UserError.hpp"

namespace Core::structuring {
namespace {

struct Settings {
    std::int64_t a = 0, b = 0, c = 0;
    // Pairs each key with its member. Problems with fields are reported in this order.
    static constexpr auto fields() {
        return std::tuple{field("a", &Settings::a), field("b", &Settings::b),
                          field("c", &Settings::c)};
    }
};

TEST(Structure, OneProblemIsAUserErrorCausedByTheProblem) {
    const Converter converter({.forbid_extra_keys = true});
    try {
        // Only c is absent, so there is exactly one problem.
        structure<Settings>("reading settings", converter, Mapping{{"a", 1}, {"b", 2}});
        FAIL() << "structured";
    } catch (const UserErrorGroup&) {
        FAIL() << "a group for one problem";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), "while reading settings");
        const auto* cause = error_cast<UserError>(e.cause());
        ASSERT_NE(cause, nullptr);
        EXPECT_EQ(cause->message(), "required field missing @ $.c");
        EXPECT_EQ(cause->cause(), nullptr);
    }
}

TEST(Structure, SeveralProblemsAreAGroup) {
    const Converter converter({.forbid_extra_keys = true});
    try {
        // Three problems: a has the wrong type, c is absent and d is unknown. The value of b is
        // fine.
        structure<Settings>("reading settings", converter, Mapping{{"a", "x"}, {"b", 2}, {"d", 4}});
        FAIL() << "structured";
    } catch (const UserErrorGroup& e) {
        EXPECT_EQ(e.message(), "3 errors reading settings:");
        std::vector<std::string> members;
        for (const auto& m : e.members()) {
            ASSERT_NE(error_cast<UserError>(m), nullptr);
            members.push_back(error_text(m));
        }
        // Field problems come first, and the extra keys follow as one problem of the whole
        // mapping, at $ rather than at $.d.
        EXPECT_EQ(members, (std::vector<std::string>{"expected int, got str @ $.a",
                                                     "required field missing @ $.c",
                                                     "extra fields found (d) @ $"}));
    }
}

TEST(Structure, GoodDataPassesThrough) {
    const Settings s =
        structure<Settings>("reading settings", Converter(), Mapping{{"a", 1}, {"b", 2}, {"c", 3}});
    EXPECT_EQ(s.c, 3);
}

}  // namespace
}  // namespace Core::structuring
