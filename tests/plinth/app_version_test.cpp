/*
 * Checks that full() joins the two numbers with a dot and adds the text after a blank only when it
 * is present and not empty.
 */
#include "plinth/app_version.hpp"

#include <gtest/gtest.h>

namespace plinth {
namespace {

TEST(AppVersion, Full) {
    struct Case {
        AppVersion version;
        std::string full;
    } cases[] = {
        {{3, 1, std::nullopt}, "3.1"},
        {{3, 1, ""}, "3.1"},
        {{3, 1, "rc2"}, "3.1 rc2"},
        {{10, 0, "build 7"}, "10.0 build 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(c.version.full(), c.full);
    }
}

}  // namespace
}  // namespace plinth
