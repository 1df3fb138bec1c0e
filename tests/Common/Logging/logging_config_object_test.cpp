/*
 * Checks which configuration values `logging_config_object` accepts. An absent value or a text
 * gives a processor that reports itself as changing nothing and hands back the line with its
 * `\r\n` intact, while a mapping raises a `TypeError` that calls it by its Python name, `dict`.
 */
#include "Common/Logging/logging_config_object.hpp"

#include <gtest/gtest.h>

#include "Core/error.hpp"

namespace Common::Logging {
namespace {

TEST(LoggingConfigObject, AbsentOrTextLeavesLinesUnchanged) {
    for (const Core::Value& value : {Core::Value(), Core::Value("ext://anything")}) {
        auto processor = logging_config_object(value);
        ASSERT_NE(processor, nullptr);
        EXPECT_TRUE(processor->leaves_lines_unchanged());
        EXPECT_EQ(processor->process("a line\r\n"), "a line\r\n");
    }
}

TEST(LoggingConfigObject, OtherValuesAreRefused) {
    try {
        logging_config_object(Core::Value(Core::Mapping{{"()", "x"}}));
        FAIL() << "no failure";
    } catch (const Core::TypeError& e) {
        EXPECT_STREQ(e.what(), "a line processor cannot be made of dict");
    }
}

}  // namespace
}  // namespace Common::Logging
