/*
 * Issues warnings and checks where they go: by default as one line on standard error, or to a
 * display function put in place of the default. The display is shared state, so a test that
 * replaces it must put the previous one back.
 */
#include "Core/warnings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/console_stream.hpp"

namespace Core {
namespace {

TEST(WarningsTest, DefaultDisplayWritesOneLineToStandardError) {
    CapturedStream err(stderr_stream(), false);
    issue_warning("careful");
    // Must stay directly below the call, whose line number it works out.
    const int line = __LINE__ - 1;
    EXPECT_EQ(err.text(),
              std::string(__FILE__) + ":" + std::to_string(line) + ": UserWarning: careful\n");
}

TEST(WarningsTest, ADisplayPutInPlaceSeesEveryWarningUntilReplaced) {
    std::vector<Warning> seen;
    // The display holds a reference to seen, so it must be replaced before seen goes out of scope.
    ShowWarning previous = set_show_warning([&](const Warning& w) { seen.push_back(w); });
    issue_warning("one");
    // Setting a display returns the one it replaces, here the lambda above, which is therefore not
    // empty.
    EXPECT_TRUE(static_cast<bool>(set_show_warning(previous)));
    CapturedStream err(stderr_stream(), false);
    issue_warning("two");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "one");
    EXPECT_EQ(seen[0].category, "UserWarning");
    EXPECT_TRUE(seen[0].filename.ends_with("warnings_test.cpp"));
    EXPECT_NE(err.text().find("UserWarning: two"), std::string::npos);
}

}  // namespace
}  // namespace Core
