#include "Core/Logging/StripAnsiFilter.hpp"

#include <gtest/gtest.h>

#include "Core/Logging/levels.hpp"
#include "Core/Logging/log_record.hpp"

namespace Core::Logging {
namespace {

TEST(StripAnsiFilter, RemovesEscapeSequencesFromTheTemplateOnly) {
    std::vector<Value> args{"\x1b[1mbold arg\x1b[0m"};
    LogRecord record("t", INFO, "\x1b[31;1mred\x1b[0m %s", args, std::source_location::current());
    EXPECT_TRUE(StripAnsiFilter().filter(record));
    EXPECT_EQ(record.msg(), "red %s");
    EXPECT_EQ(record.getMessage(), "red \x1b[1mbold arg\x1b[0m");
}

}  // namespace
}  // namespace Core::Logging
