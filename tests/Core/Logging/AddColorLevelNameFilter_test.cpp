/*
 * Passes log records through AddColorLevelNameFilter and checks the text it leaves in the
 * color_levelname field. colored_name builds a fresh record for each call, expects the filter to
 * let it through and then reads the field back.
 */
#include "Core/Logging/AddColorLevelNameFilter.hpp"

#include <gtest/gtest.h>

#include "Core/Logging/levels.hpp"
#include "Core/Logging/log_record.hpp"

namespace Core::Logging {
namespace {

std::string colored_name(const AddColorLevelNameFilter& filter, int level) {
    LogRecord record("t", level, "m", {}, std::source_location::current());
    EXPECT_TRUE(filter.filter(record));
    return to_string(*record.field("color_levelname"));
}

TEST(AddColorLevelNameFilter, ColoursOnlyTheWordsOfFourLevels) {
    AddColorLevelNameFilter brackets("color_levelname", "[{}]");
    struct Case {
        int level;
        std::string expected;
    };
    // The escape codes sit inside the brackets, around the word alone. INFO and the unnamed level
    // 25 get no colour.
    const Case cases[] = {
        {INFO, "[INFO]"},
        {WARNING, "[\x1b[33;1mWARNING\x1b[0m]"},
        {ERROR, "[\x1b[31;1mERROR\x1b[0m]"},
        {DEBUG, "[\x1b[36mDEBUG\x1b[0m]"},
        {CRITICAL, "[\x1b[37m\x1b[41mCRITICAL\x1b[0m]"},
        {25, "[Level 25]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(colored_name(brackets, c.level), c.expected);
    }
}

// Padding counts only visible characters: "{:>7}" puts two spaces before the five letters of
// ERROR, outside the escape codes. Doubled braces come out as single ones.
TEST(AddColorLevelNameFilter, FormatPlacesAndPadsTheName) {
    EXPECT_EQ(colored_name(AddColorLevelNameFilter("color_levelname"), INFO), "INFO");
    EXPECT_EQ(colored_name(AddColorLevelNameFilter("color_levelname", "{:8}|{{x}}"), INFO),
              "INFO    |{x}");
    EXPECT_EQ(colored_name(AddColorLevelNameFilter("color_levelname", "{:>7}"), ERROR),
              "  \x1b[31;1mERROR\x1b[0m");
}

}  // namespace
}  // namespace Core::Logging
